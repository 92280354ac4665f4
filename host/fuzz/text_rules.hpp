#pragma once
// What the host's fuzz targets check of text they make: valid UTF-8, and a JSON string literal
// read back the way the page's JSON.parse reads it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pendalo::fuzz {

// True when `text` is UTF-8 as the Unicode standard defines it (no overlong forms, surrogates
// or code points above U+10FFFF).
inline bool valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || at + length > text.size()) return false;
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<std::uint8_t>(text[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    at += length;
  }
  return true;
}

// `code` as UTF-8.
inline void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The string a JSON string literal at the start of `json` stands for, and where it ends; nothing
// when it is no literal JSON allows (a raw control character, an unknown escape, a lone
// surrogate escape, no closing quote).
struct JsonString {
  std::string value;
  std::size_t end;
};
inline std::optional<JsonString> read_json_string(std::string_view json) {
  if (json.empty() || json[0] != '"') return std::nullopt;
  auto hex4 = [&](std::size_t at) -> std::optional<std::uint32_t> {
    if (at + 4 > json.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      const char c = json[i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return std::nullopt;
      value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
  };
  JsonString out;
  for (std::size_t i = 1; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '"') {
      out.end = i + 1;
      return out;
    }
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    if (c != '\\') {
      out.value += c;
      continue;
    }
    if (++i >= json.size()) return std::nullopt;
    const std::string_view simple = "\"\\/bfnrt";
    const std::string_view meant = "\"\\/\b\f\n\r\t";
    if (auto at = simple.find(json[i]); at != std::string_view::npos) {
      out.value += meant[at];
      continue;
    }
    if (json[i] != 'u') return std::nullopt;
    auto code = hex4(i + 1);
    if (!code) return std::nullopt;
    i += 4;
    if (*code >= 0xDC00 && *code <= 0xDFFF) return std::nullopt;
    if (*code >= 0xD800 && *code <= 0xDBFF) {
      if (i + 2 >= json.size() || json[i + 1] != '\\' || json[i + 2] != 'u') return std::nullopt;
      auto low = hex4(i + 3);
      if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
      *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
      i += 6;
    }
    append_utf8(out.value, *code);
  }
  return std::nullopt;
}

// `text` with every byte that starts no valid UTF-8 sequence replaced by U+FFFD, as a reader
// that refuses nothing shows it.
inline std::string replacing_invalid_utf8(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 1;
    bool valid = false;
    for (; length <= 4 && at + length <= text.size(); ++length) {
      if (valid_utf8(text.substr(at, length))) {
        valid = true;
        break;
      }
    }
    if (valid) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      append_utf8(out, 0xFFFD);
      ++at;
    }
  }
  return out;
}

}  // namespace pendalo::fuzz
