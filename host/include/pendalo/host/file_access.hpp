#pragma once
// Reading and writing files on this system. Each host/platform/<os>/ answers it; the atomic
// write of a whole file (atomic_file.hpp) is built on these calls. Paths are UTF-8.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pendalo/host/page_files.hpp"
#include "pendalo/host/result.hpp"

namespace pendalo::host::platform {

// A whole regular file of at most `max_bytes`; a larger one is refused without being read whole.
FileRead read_file(const std::string& path, std::size_t max_bytes);

enum class PathKind { none, file, folder };
// What `path` names; `none` also when it cannot be looked at.
PathKind path_kind(const std::string& path);

// A file this program created and holds open for writing and reading back, as an encoder needs
// one: it moves about the file to fill in a header once the data is written, and the result is
// read back before it is trusted. Every call says how it failed.
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  // All of `size` bytes at the position, which moves past them; or why not (a full disk).
  virtual std::optional<FileError> write(const void* bytes, std::size_t size) = 0;
  // Up to `size` bytes from the position (0 at the end of the file), or why not.
  virtual Result<std::size_t, FileError> read(void* into, std::size_t size) = 0;
  virtual std::optional<FileError> seek(std::uint64_t position) = 0;
  virtual std::uint64_t position() const = 0;
  virtual std::uint64_t size() const = 0;
  // Closes the file (not yet flushed to the disk); once closed every other call fails.
  virtual std::optional<FileError> close() = 0;
};

// Creates `path`, which must not exist yet, and holds it open. A failure leaves nothing there.
Result<std::unique_ptr<OpenFile>, FileError> create_open_file(const std::string& path);

// Flushes the file `from` to the disk, then renames it over `to`, replacing any file there. On
// POSIX systems the replaced file's mode carries over; on Windows the new file has the folder's
// inherited permissions, and a read-only file is refused rather than replaced.
std::optional<FileError> flush_and_rename(const std::string& from, const std::string& to);

// Removes a file; a missing one is no error.
void remove_file(const std::string& path) noexcept;

}  // namespace pendalo::host::platform
