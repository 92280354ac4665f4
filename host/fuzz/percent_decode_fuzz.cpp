// Percent escapes as file: URLs and the web view's requests carry them: any text decoded both
// ways, and any bytes escaped (each byte or not, in either letter case) and decoded back. The
// rules: escaping then decoding gives the bytes back; text without a '%' is its own decoding;
// the strict decoder refuses exactly the texts with a broken escape and otherwise agrees with
// the lenient one; and decoding never lengthens a text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "fuzz_target.hpp"
#include "pendalo/host/percent_decode.hpp"

using namespace pendalo::host;

namespace {

bool has_broken_escape(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 2 >= text.size() || std::isxdigit(static_cast<unsigned char>(text[i + 1])) == 0 ||
        std::isxdigit(static_cast<unsigned char>(text[i + 2])) == 0)
      return true;
    i += 2;
  }
  return false;
}

}  // namespace

void pendalo::fuzz::exercise(std::span<const std::uint8_t> input) {
  FuzzedDataProvider in(input.data(), input.size());
  const std::string bytes = in.ConsumeRandomLengthString(256);
  std::string escaped;
  for (char c : bytes) {
    if (c == '%' || in.ConsumeBool()) {
      char escape[4];
      std::snprintf(escape, sizeof escape, in.ConsumeBool() ? "%%%02X" : "%%%02x",
                    static_cast<unsigned char>(c));
      escaped += escape;
    } else {
      escaped += c;
    }
  }
  PENDALO_FUZZ_CHECK(percent_decode(escaped) == bytes);
  PENDALO_FUZZ_CHECK(percent_decode_keeping_broken(escaped) == bytes);

  const std::string text = in.ConsumeRemainingBytesAsString();
  const auto strict = percent_decode(text);
  const std::string lenient = percent_decode_keeping_broken(text);
  PENDALO_FUZZ_CHECK(strict.has_value() == !has_broken_escape(text));
  PENDALO_FUZZ_CHECK(!strict || *strict == lenient);
  PENDALO_FUZZ_CHECK(lenient.size() <= text.size());
  if (text.find('%') == std::string::npos) PENDALO_FUZZ_CHECK(lenient == text);
}
