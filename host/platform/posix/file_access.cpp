/*
 * POSIX file access for the host. It covers creating a new file and writing, reading and seeking
 * it through an OpenFile, reading a whole file under a size limit, and flushing a finished
 * temporary file before renaming it over its target. System failures become FileError values whose
 * kind is chosen from errno, and every system call loop retries on EINTR. PosixFile reports a
 * position and size it counts itself, updated only by its own successful calls.
 */
#include "pendalo/host/file_access.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pendalo::host::platform {
namespace {

// Full-disk and quota errors map to disk_full, and permission or read-only errors to denied.
// Anything else is other, and the detail is strerror's text.
FileError write_error(int code) {
  FileFailure failure = FileFailure::other;
  if (code == ENOSPC || code == EDQUOT || code == EFBIG) failure = FileFailure::disk_full;
  if (code == EACCES || code == EPERM || code == EROFS) failure = FileFailure::denied;
  return FileError{failure, std::strerror(code)};
}

// Writes everything, across short writes and interruptions; the errno of a failure.
int write_all(int fd, std::string_view bytes) {
  // A short write removes only the bytes written and loops for the rest, so success returns 0 only
  // once every byte is out.
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

class PosixFile final : public OpenFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { close(); }

  std::optional<FileError> write(const void* bytes, std::size_t size) override {
    if (fd_ < 0) return write_error(EBADF);
    int code = write_all(fd_, std::string_view(static_cast<const char*>(bytes), size));
    if (code != 0) return write_error(code);
    // The size is the furthest position reached. Seeking an empty file to 100 and writing 10 bytes
    // gives position 110 and size 110.
    position_ += size;
    size_ = std::max(size_, position_);
    return std::nullopt;
  }

  Result<std::size_t, FileError> read(void* into, std::size_t size) override {
    if (fd_ < 0) return write_error(EBADF);
    for (;;) {
      ssize_t n = ::read(fd_, into, size);
      // A read of 0 bytes at the end of the file is passed on as 0.
      if (n >= 0) {
        position_ += static_cast<std::uint64_t>(n);
        return static_cast<std::size_t>(n);
      }
      if (errno != EINTR) return FileError{FileFailure::unreadable, std::strerror(errno)};
    }
  }

  std::optional<FileError> seek(std::uint64_t position) override {
    if (fd_ < 0) return write_error(EBADF);
    // The position is taken only after lseek succeeds, so a refused seek leaves the old one.
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return write_error(errno);
    position_ = position;
    return std::nullopt;
  }

  std::uint64_t position() const override { return position_; }
  std::uint64_t size() const override { return size_; }

  std::optional<FileError> close() override {
    if (fd_ < 0) return std::nullopt;
    int result = ::close(fd_);
    // The descriptor is dropped before the result is checked, so a later close, such as the
    // destructor's, does nothing.
    fd_ = -1;
    // After EINTR the descriptor is gone all the same on Linux; what was written is not in doubt.
    if (result != 0 && errno != EINTR) return write_error(errno);
    return std::nullopt;
  }

 private:
  int fd_;
  std::uint64_t position_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace

Result<std::unique_ptr<OpenFile>, FileError> create_open_file(const std::string& path) {
  // 0666 less the user's umask, as any program's new file gets.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return write_error(errno);
  return std::unique_ptr<OpenFile>(std::make_unique<PosixFile>(fd));
}

FileRead read_file(const std::string& path, std::size_t max_bytes) {
  // O_NONBLOCK keeps opening a pipe or device from waiting before fstat turns away anything but a
  // regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return read_refused(path, FileFailure::unreadable, std::strerror(errno));
  struct stat info {};
  FileRead file;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    file = read_refused(path, FileFailure::unreadable, "not a regular file");
  } else if (static_cast<std::size_t>(info.st_size) > max_bytes) {
    file = read_refused(path, FileFailure::too_large, "larger than the limit");
  } else {
    file = read_whole(path, max_bytes, [fd](char* into, std::size_t room) -> Result<std::size_t> {
      for (;;) {
        ssize_t n = ::read(fd, into, room);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return Error{std::strerror(errno)};
      }
    });
  }
  ::close(fd);
  return file;
}

PathKind path_kind(const std::string& path) {
  struct stat info {};
  // A path stat cannot reach is none; anything that is not a folder, devices included, counts as a
  // file.
  if (::stat(path.c_str(), &info) != 0) return PathKind::none;
  return S_ISDIR(info.st_mode) ? PathKind::folder : PathKind::file;
}

std::optional<FileError> flush_and_rename(const std::string& from, const std::string& to) {
  int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return write_error(errno);
  // A replaced file keeps its permissions; a new one has what it was created with.
  struct stat existing {};
  int code = 0;
  if (::stat(to.c_str(), &existing) == 0 && ::fchmod(fd, existing.st_mode & 07777) != 0)
    code = errno;
  // Syncing before the rename puts the contents on disk before the target name points at them. The
  // first errno among fchmod, fsync, close and rename is the one reported.
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code == 0 && ::rename(from.c_str(), to.c_str()) != 0) code = errno;
  if (code != 0) return write_error(code);
  // The rename itself is on the disk once the folder is; a folder that cannot be flushed still
  // holds the whole file under one name or the other.
  auto slash = to.find_last_of('/');
  // For "/tmp/a.wav" the folder is "/tmp/"; for a bare "a.wav" it is ".".
  std::string folder = slash == std::string::npos ? "." : to.substr(0, slash + 1);
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

void remove_file(const std::string& path) noexcept { ::unlink(path.c_str()); }

}  // namespace pendalo::host::platform
