// A piece of sound the page posts on the export channels: any text as the piece for one or two
// channels, and any samples sent as the page sends them (base64 of little-endian floats, the
// text cut or damaged or not). The rules: the samples sent come back bit for bit; a text is read
// exactly when it is base64 (padding only at its end) holding whole frames; and what is read
// holds as many bytes as the text's length says.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_target.hpp"
#include "pendalo/host/export_chunk.hpp"

using namespace pendalo::host;

namespace {

std::string base64(const std::vector<unsigned char>& bytes) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (n > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (n > 2) group |= bytes[i + 2];
    for (std::size_t j = 0; j < 4; ++j)
      out += j <= n ? alphabet[group >> (18 - 6 * j) & 0x3F] : '=';
  }
  return out;
}

bool base64_shaped(const std::string& text) {
  if (text.size() % 4 != 0) return false;
  const std::size_t pad = text.size() >= 2 && text.compare(text.size() - 2, 2, "==") == 0 ? 2
                          : !text.empty() && text.back() == '='                           ? 1
                                                                                          : 0;
  for (std::size_t i = 0; i < text.size() - pad; ++i) {
    const char c = text[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/') return false;
  }
  return true;
}

}  // namespace

void pendalo::fuzz::exercise(std::span<const std::uint8_t> input) {
  FuzzedDataProvider in(input.data(), input.size());
  const int channels = in.ConsumeIntegralInRange(1, 2);

  const std::size_t frames = in.ConsumeIntegralInRange<std::size_t>(0, 64);
  std::vector<unsigned char> sent = in.ConsumeBytes<unsigned char>(frames * 4 * channels);
  sent.resize(frames * 4 * channels);
  const auto samples = decode_chunk(base64(sent), channels);
  PENDALO_FUZZ_CHECK(samples && samples->size() * 4 == sent.size() &&
                     (sent.empty() || std::memcmp(samples->data(), sent.data(), sent.size()) == 0));

  const std::string text = in.ConsumeRemainingBytesAsString();
  const auto bytes = decode_base64(text);
  PENDALO_FUZZ_CHECK(bytes.has_value() == base64_shaped(text));
  if (bytes) {
    const std::size_t pad =
        text.empty() ? 0
                     : (text.back() == '=') + (text.size() >= 2 && text[text.size() - 2] == '=');
    PENDALO_FUZZ_CHECK(bytes->size() == text.size() / 4 * 3 - pad);
    // Read back from its own base64, it is the same bytes.
    PENDALO_FUZZ_CHECK(decode_base64(base64(*bytes)) == bytes);
  }
  const auto piece = decode_chunk(text, channels);
  PENDALO_FUZZ_CHECK(piece.has_value() ==
                     (bytes && bytes->size() % (4 * static_cast<std::size_t>(channels)) == 0));
}
