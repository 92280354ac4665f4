#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "pendalo/host/result.hpp"

namespace pendalo::host {

// Decodes one complete Brotli stream. The plain size is not stored beside the stream, so the
// output grows as needed, up to `limit` bytes; a damaged or oversized stream is an error.
Result<std::string> brotli_decode(std::string_view compressed,
                                  std::size_t limit = std::size_t{64} << 20);

}  // namespace pendalo::host
