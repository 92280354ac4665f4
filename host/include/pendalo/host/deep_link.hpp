#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pendalo::host {

// True when `text` parses as an absolute URL whose scheme (compared without letter case)
// is `scheme`.
bool is_url_of_scheme(std::string_view text, std::string_view scheme);

// The link recorded at start: exactly one argument after the program path, parsing as a URL
// of the deep-link scheme. Anything else records nothing.
std::optional<std::string> deep_link_from(const std::vector<std::string>& args);

}  // namespace pendalo::host
