#include "pendalo/host/percent_decode.hpp"

namespace pendalo::host {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte an escape at `at` stands for, or -1 when the '%' there starts no whole escape.
int escaped_byte(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size()) return -1;
  const int high = hex_value(text[at + 1]);
  const int low = hex_value(text[at + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Decodes `text`; false at the first broken escape when `keep_broken` is not set.
bool decode_into(std::string_view text, bool keep_broken, std::string& out) {
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const int byte = escaped_byte(text, i);
    if (byte >= 0) {
      out += static_cast<char>(byte);
      i += 2;
    } else if (keep_broken) {
      out += '%';
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  if (!decode_into(text, false, out)) return std::nullopt;
  return out;
}

std::string percent_decode_keeping_broken(std::string_view text) {
  std::string out;
  decode_into(text, true, out);
  return out;
}

}  // namespace pendalo::host
