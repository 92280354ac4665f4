#pragma once
#include <cstddef>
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

// The scheme files among the arguments after the program path, each as an absolute path, in
// order, at most `max_file_arguments`: a path or a local file: URL (as desktops hand them over)
// whose name ends in ".pendalo" in any letter case. A relative path is taken from `cwd` when
// that is absolute, and left out otherwise; a path with control characters or longer than
// `max_file_path_bytes` is no file.
inline constexpr std::size_t max_file_arguments = 16;
inline constexpr std::size_t max_file_path_bytes = 4096;
std::optional<std::string> scheme_file_path(std::string_view arg, std::string_view cwd);
std::vector<std::string> scheme_file_paths(const std::vector<std::string>& args,
                                           std::string_view cwd);

// The arguments a second launch hands over: its own, with every scheme file as its absolute
// path, since the running instance works in another folder.
std::vector<std::string> hand_over_arguments(const std::vector<std::string>& args,
                                             std::string_view cwd);

}  // namespace pendalo::host
