#include "pendalo/host/export_chunk.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace pendalo::host {
namespace {

// The bytes `text` decodes to, or nothing when it is not base64 (padding only at its very end,
// and at most two).
std::optional<std::size_t> decoded_size(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t pad = 0;
  while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
  return text.size() / 4 * 3 - pad;
}

// Decodes `text` into `out`, exactly decoded_size(text) bytes; false when a character
// is not a base64 digit where one must be. Whole groups go four digits to three bytes at a time:
// an export posts hundreds of megabytes of this.
bool decode_into(std::string_view text, unsigned char* out) {
  static const std::array<std::int16_t, 256> values = [] {
    std::array<std::int16_t, 256> table{};
    table.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
      table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int16_t>(i);
    return table;
  }();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t groups = text.size() / 4;
  if (groups == 0) return true;
  // The last group may hold padding; every other is four digits.
  for (std::size_t g = 0; g + 1 < groups; ++g, in += 4, out += 3) {
    const std::int32_t group =
        values[in[0]] << 18 | values[in[1]] << 12 | values[in[2]] << 6 | values[in[3]];
    if (group < 0) return false;  // a -1 anywhere sets the sign bit
    out[0] = static_cast<unsigned char>(group >> 16);
    out[1] = static_cast<unsigned char>(group >> 8);
    out[2] = static_cast<unsigned char>(group);
  }
  const std::size_t pad = (in[3] == '=') + (in[2] == '=' && in[3] == '=');
  std::int32_t group = 0;
  for (std::size_t j = 0; j < 4; ++j) {
    const std::int32_t v = j >= 4 - pad ? 0 : values[in[j]];
    if (v < 0) return false;
    group = group << 6 | v;
  }
  out[0] = static_cast<unsigned char>(group >> 16);
  if (pad < 2) out[1] = static_cast<unsigned char>(group >> 8);
  if (pad < 1) out[2] = static_cast<unsigned char>(group);
  return true;
}

}  // namespace

std::optional<std::vector<unsigned char>> decode_base64(std::string_view text) {
  auto size = decoded_size(text);
  if (!size) return std::nullopt;
  std::vector<unsigned char> out(*size);
  if (!decode_into(text, out.data())) return std::nullopt;
  return out;
}

std::optional<std::vector<float>> decode_chunk(std::string_view text, int channels) {
  auto size = decoded_size(text);
  const std::size_t frame_bytes = sizeof(float) * static_cast<std::size_t>(channels);
  if (channels < 1 || !size || *size % frame_bytes != 0) return std::nullopt;
  // The page is little-endian, as every machine this runs on: the bytes are the floats.
  std::vector<float> samples(*size / sizeof(float));
  if (!decode_into(text, reinterpret_cast<unsigned char*>(samples.data()))) return std::nullopt;
  return samples;
}

}  // namespace pendalo::host
