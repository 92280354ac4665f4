#pragma once
// Reading and writing files on this system. Each host/platform/<os>/ answers it; the atomic
// write of a whole file (atomic_file.hpp) is built on these calls. Paths are UTF-8.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pendalo/host/page_files.hpp"

namespace pendalo::host::platform {

// A whole regular file of at most `max_bytes`; a larger one is refused without being read whole.
FileRead read_file(const std::string& path, std::size_t max_bytes);

enum class PathKind { none, file, folder };
// What `path` names; `none` also when it cannot be looked at.
PathKind path_kind(const std::string& path);

// Creates `path`, which must not exist yet, holding `bytes` (not yet flushed to the disk). A
// failure leaves nothing under `path`.
std::optional<FileError> create_new_file(const std::string& path, std::string_view bytes);

// Flushes the file `from` to the disk, then renames it over `to`, replacing any file there. On
// POSIX systems the replaced file's mode carries over; on Windows the new file has the folder's
// inherited permissions, and a read-only file is refused rather than replaced.
std::optional<FileError> flush_and_rename(const std::string& from, const std::string& to);

// Removes a file; a missing one is no error.
void remove_file(const std::string& path) noexcept;

}  // namespace pendalo::host::platform
