// Files on Windows: UTF-8 paths become UTF-16 at each call, and every handle is the Win32 one,
// so a name outside the ANSI code page reaches the disk as the player typed it.
#include "pendalo/host/file_access.hpp"

#include <windows.h>

#include <algorithm>

#include "pendalo/host/windows/file_failure.hpp"
#include "pendalo/host/windows/handle.hpp"
#include "pendalo/host/windows/wide_text.hpp"

namespace pendalo::host::platform {
namespace {

// One call moves at most a DWORD's worth; a gigabyte at a time keeps well inside it.
constexpr std::size_t largest_piece = std::size_t{1} << 30;

// Writes everything, across short writes; the error code of a failure, else 0.
DWORD write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD piece = static_cast<DWORD>(std::min(bytes.size(), largest_piece));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), piece, &written, nullptr)) return ::GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(written);
  }
  return 0;
}

class WindowsFile final : public OpenFile {
 public:
  explicit WindowsFile(windows::Handle file) : file_(std::move(file)) {}

  std::optional<FileError> write(const void* bytes, std::size_t size) override {
    if (!file_) return windows::file_error("write", ERROR_INVALID_HANDLE);
    DWORD code = write_all(file_.get(), std::string_view(static_cast<const char*>(bytes), size));
    if (code != 0) return windows::file_error("write", code);
    position_ += size;
    size_ = std::max(size_, position_);
    return std::nullopt;
  }

  Result<std::size_t, FileError> read(void* into, std::size_t size) override {
    if (!file_) return windows::file_error("read", ERROR_INVALID_HANDLE);
    DWORD n = 0;
    if (!::ReadFile(file_.get(), into, static_cast<DWORD>(std::min(size, largest_piece)), &n,
                    nullptr))
      return windows::file_error("read", ::GetLastError());
    position_ += n;
    return std::size_t{n};
  }

  std::optional<FileError> seek(std::uint64_t position) override {
    if (!file_) return windows::file_error("seek", ERROR_INVALID_HANDLE);
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(position);
    if (!::SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN))
      return windows::file_error("seek", ::GetLastError());
    position_ = position;
    return std::nullopt;
  }

  std::uint64_t position() const override { return position_; }
  std::uint64_t size() const override { return size_; }

  std::optional<FileError> close() override {
    if (file_ && !::CloseHandle(file_.release()))
      return windows::file_error("close", ::GetLastError());
    return std::nullopt;
  }

 private:
  windows::Handle file_;
  std::uint64_t position_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace

Result<std::unique_ptr<OpenFile>, FileError> create_open_file(const std::string& path) {
  windows::Handle file(::CreateFileW(windows::wide_from_utf8(path).c_str(),
                                     GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return windows::file_error("create", ::GetLastError());
  return std::unique_ptr<OpenFile>(std::make_unique<WindowsFile>(std::move(file)));
}

FileRead read_file(const std::string& path, std::size_t max_bytes) {
  std::wstring wide = windows::wide_from_utf8(path);
  // Opening a folder fails as "access denied", which would send the player to look at rights.
  if (path_kind(path) == PathKind::folder)
    return read_refused(path, FileFailure::unreadable, "a folder, not a file");
  windows::Handle file(::CreateFileW(wide.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file)
    return read_refused(path, FileFailure::unreadable,
                        windows::system_error("open", ::GetLastError()));
  // Devices (NUL, CON, a pipe) have no size to check and may never end.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK)
    return read_refused(path, FileFailure::unreadable, "not a regular file");
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size))
    return read_refused(path, FileFailure::unreadable,
                        windows::system_error("size", ::GetLastError()));
  if (static_cast<unsigned long long>(size.QuadPart) > max_bytes)
    return read_refused(path, FileFailure::too_large, "larger than the limit");
  return read_whole(path, max_bytes, [&file](char* into, std::size_t room) -> Result<std::size_t> {
    DWORD n = 0;
    DWORD piece = static_cast<DWORD>(std::min(room, largest_piece));
    if (!::ReadFile(file.get(), into, piece, &n, nullptr))
      return Error{windows::system_error("read", ::GetLastError())};
    return std::size_t{n};
  });
}

PathKind path_kind(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(windows::wide_from_utf8(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::none;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::folder : PathKind::file;
}

std::optional<FileError> flush_and_rename(const std::string& from, const std::string& to) {
  std::wstring wide_from = windows::wide_from_utf8(from);
  {
    // FlushFileBuffers wants a handle with write access.
    windows::Handle file(::CreateFileW(wide_from.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return windows::file_error("open", ::GetLastError());
    if (!::FlushFileBuffers(file.get())) return windows::file_error("flush", ::GetLastError());
  }
  // A read-only file is the player's "leave this alone": refused, not replaced, whichever way
  // the system's rename would treat it.
  std::wstring wide_to = windows::wide_from_utf8(to);
  DWORD attributes = ::GetFileAttributesW(wide_to.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    return windows::file_error("rename", ERROR_ACCESS_DENIED);
  // The rename returns once it is on the disk. The new file takes the folder's inherited
  // permissions, as the replaced one usually had.
  if (!::MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return windows::file_error("rename", ::GetLastError());
  return std::nullopt;
}

void remove_file(const std::string& path) noexcept {
  ::DeleteFileW(windows::wide_from_utf8(path).c_str());
}

}  // namespace pendalo::host::platform
