#include "pendalo/host/export_chunk.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace pendalo::host {

std::optional<std::vector<unsigned char>> decode_base64(std::string_view text) {
  static const std::array<int, 256> values = [] {
    std::array<int, 256> table{};
    table.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
    return table;
  }();
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int pad = 0;
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      char c = text[i + j];
      int v = values[static_cast<unsigned char>(c)];
      // Padding only at the very end, and at most two.
      if (c == '=' && i + 4 == text.size() && j >= 2) {
        ++pad;
        v = 0;
      } else if (v < 0 || pad > 0) {
        return std::nullopt;
      }
      group = group << 6 | static_cast<std::uint32_t>(v);
    }
    out.push_back(static_cast<unsigned char>(group >> 16));
    if (pad < 2) out.push_back(static_cast<unsigned char>(group >> 8 & 0xff));
    if (pad < 1) out.push_back(static_cast<unsigned char>(group & 0xff));
  }
  return out;
}

std::optional<std::vector<float>> decode_chunk(std::string_view text, int channels) {
  auto bytes = decode_base64(text);
  const std::size_t frame_bytes = sizeof(float) * static_cast<std::size_t>(channels);
  if (channels < 1 || !bytes || bytes->size() % frame_bytes != 0) return std::nullopt;
  // The page is little-endian, as every machine this runs on.
  std::vector<float> samples(bytes->size() / sizeof(float));
  // An empty piece has no storage to copy to or from.
  if (!bytes->empty()) std::memcpy(samples.data(), bytes->data(), bytes->size());
  return samples;
}

}  // namespace pendalo::host
