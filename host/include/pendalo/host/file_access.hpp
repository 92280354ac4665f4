#pragma once
// Reading and writing the page's files on this system. Each host/platform/<os>/ answers it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pendalo/host/page_files.hpp"

namespace pendalo::host::platform {

// A whole regular file of at most `max_bytes`; a larger one is refused without being read whole.
FileRead read_file(const std::string& path, std::size_t max_bytes);

// Writes `bytes` to `path` through a temporary file in the same folder, flushed to the disk and
// renamed over `path`: the path holds its old content or the whole new one, never a part. A
// failure leaves `path` as it was and no temporary file behind.
std::optional<FileError> replace_file(const std::string& path, std::string_view bytes);

}  // namespace pendalo::host::platform
