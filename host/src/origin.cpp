/*
 * Tests URIs against the app's own scheme and host, comparing case-insensitively, and takes the
 * path part out of a URI.
 */
#include "pendalo/host/origin.hpp"

#include <algorithm>
#include <cctype>

namespace pendalo::host::origin {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts to unsigned char keep std::tolower defined for bytes above 0x7F.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Matches when the part before "://" equals scheme and the authority, up to the first '/', '?' or
// '#', equals host; an authority with a port or user part only matches if host has it too.
bool contains(std::string_view uri) {
  auto separator = uri.find("://");
  if (separator == std::string_view::npos ||
      !equals_ignoring_case(uri.substr(0, separator), scheme))
    return false;
  auto rest = uri.substr(separator + 3);
  auto authority = rest.substr(0, rest.find_first_of("/?#"));
  return equals_ignoring_case(authority, host);
}

// A URI with "://" gives everything from the first '/', '?' or '#' after the authority, or "/"
// when there is none; one without it gives what follows its first colon, e.g. "about:blank" gives
// "blank".
std::string_view path_of(std::string_view uri) {
  auto separator = uri.find("://");
  if (separator == std::string_view::npos) {
    auto colon = uri.find(':');
    return colon == std::string_view::npos ? uri : uri.substr(colon + 1);
  }
  auto rest = uri.substr(separator + 3);
  auto start = rest.find_first_of("/?#");
  return start == std::string_view::npos ? std::string_view("/") : rest.substr(start);
}

}  // namespace pendalo::host::origin
