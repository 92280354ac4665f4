#pragma once
// Percent escapes ("%41" for "A") decoded, as the file: URLs a desktop hands over and the web
// view's requests for the page carry them. A '%' not followed by two hex digits is a broken
// escape; each caller says what it makes of one.
#include <optional>
#include <string>
#include <string_view>

namespace pendalo::host {

// The decoded bytes, or nothing when the text holds a broken escape (a path taken from it could
// not be told apart from another).
std::optional<std::string> percent_decode(std::string_view text);

// The decoded bytes, a broken escape kept as it is, the way URL decoders usually treat it.
std::string percent_decode_keeping_broken(std::string_view text);

}  // namespace pendalo::host
