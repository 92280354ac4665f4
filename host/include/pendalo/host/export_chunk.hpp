#pragma once
// A piece of a rendered track as the page posts it on the export channels: base64 of
// little-endian 32-bit float frames, channels interleaved.
#include <optional>
#include <string_view>
#include <vector>

namespace pendalo::host {

// Bytes of base64 text, or nothing when the text is not base64 (padding only at its very end).
std::optional<std::vector<unsigned char>> decode_base64(std::string_view text);

// The samples of one piece for `channels` channels, or nothing when the text is not base64 or
// does not hold whole frames.
std::optional<std::vector<float>> decode_chunk(std::string_view text, int channels);

}  // namespace pendalo::host
