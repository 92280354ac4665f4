#include "pendalo/host/deep_link.hpp"

#include <algorithm>
#include <cctype>

#include "pendalo/host/file_name.hpp"
#include "pendalo/host/page_files.hpp"
#include "pendalo/host/percent_decode.hpp"
#include "pendalo/host/settings.hpp"

namespace pendalo::host {
namespace {

bool is_alpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The host of a URL with an authority must not hold characters that URL parsers refuse in a
// host ("a b", "a<b"); a bracketed IPv6 literal is let through as a whole.
bool valid_authority(std::string_view authority) {
  auto at = authority.rfind('@');
  auto host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
  std::string_view host = host_port;
  std::string_view port;
  if (!host_port.empty() && host_port.front() == '[') {
    auto close = host_port.find(']');
    if (close == std::string_view::npos) return false;
    host = host_port.substr(0, close + 1);
    auto after = host_port.substr(close + 1);
    if (!after.empty() && after.front() != ':') return false;
    port = after.empty() ? after : after.substr(1);
  } else if (auto colon = host_port.rfind(':'); colon != std::string_view::npos) {
    host = host_port.substr(0, colon);
    port = host_port.substr(colon + 1);
  }
  if (host.empty() || host.front() != '[') {
    constexpr std::string_view forbidden = " #/:<>?@[\\]^|%";
    if (std::any_of(host.begin(), host.end(),
                    [&](char c) { return forbidden.find(c) != std::string_view::npos; }))
      return false;
  }
  if (port.size() > 5 || !std::all_of(port.begin(), port.end(), is_digit)) return false;
  return port.empty() || std::stoul(std::string(port)) <= 65535;
}

bool starts_with_no_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// The path of a local file: URL, percent escapes decoded; none for another host or a broken
// escape. "file:///C:/x" is the Windows path "C:/x".
std::optional<std::string> path_of_file_url(std::string_view url) {
  auto rest = url.substr(5);  // after "file:"
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    auto slash = rest.find('/');
    auto host = rest.substr(0, slash);
    bool local = host.empty() || (host.size() == 9 && starts_with_no_case(host, "localhost"));
    if (!local) return std::nullopt;
    if (slash == std::string_view::npos) return std::nullopt;
    rest = rest.substr(slash);
  }
  auto path = percent_decode(rest.substr(0, rest.find_first_of("?#")));
  if (!path) return std::nullopt;
  if (path->size() >= 3 && (*path)[0] == '/' && is_alpha((*path)[1]) && (*path)[2] == ':')
    path->erase(0, 1);
  return path;
}

bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// A URL of some scheme ("https:", "pendalo:"): a drive letter ("C:") is one letter, a scheme more.
bool looks_like_url(std::string_view text) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2 || !is_alpha(text.front())) return false;
  return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.';
  });
}

bool is_absolute_path(std::string_view path) {
  if (!path.empty() && path[0] == '/') return true;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') return true;  // a UNC share
  return path.size() >= 3 && is_alpha(path[0]) && path[1] == ':' &&
         (path[2] == '\\' || path[2] == '/');
}

bool names_a_scheme_file(std::string_view path) {
  auto slash = path.find_last_of("/\\");
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name.size() > scheme_file_extension.size() && has_extension(name, scheme_file_extension);
}

}  // namespace

bool is_url_of_scheme(std::string_view text, std::string_view scheme) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  auto name = text.substr(0, colon);
  if (!is_alpha(name.front())) return false;
  bool well_formed = std::all_of(name.begin(), name.end(), [](char c) {
    return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.';
  });
  if (!well_formed || name.size() != scheme.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) !=
        std::tolower(static_cast<unsigned char>(scheme[i])))
      return false;
  }
  // Control characters never occur in a URL that a desktop hands over.
  if (has_control_character(text)) return false;
  auto rest = text.substr(colon + 1);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    return valid_authority(rest.substr(0, rest.find_first_of("/?#")));
  }
  return true;
}

std::optional<std::string> scheme_file_path(std::string_view arg, std::string_view cwd) {
  std::optional<std::string> path = starts_with_no_case(arg, "file:") ? path_of_file_url(arg)
                                    : looks_like_url(arg)             ? std::nullopt
                                                          : std::optional<std::string>(arg);
  if (!path || path->empty() || path->size() > max_file_path_bytes) return std::nullopt;
  if (has_control_character(*path)) return std::nullopt;
  if (!names_a_scheme_file(*path)) return std::nullopt;
  if (is_absolute_path(*path)) return path;
  // The working folder comes from the system or from a hand-over: it is checked as the path is.
  if (!is_absolute_path(cwd) || has_control_character(cwd) ||
      cwd.size() + path->size() >= max_file_path_bytes)
    return std::nullopt;
  // A POSIX folder begins with '/' and may hold a backslash in a name; a Windows one never
  // begins with '/'.
  bool windows = cwd.front() != '/';
  std::string joined(cwd);
  if (joined.back() != '/' && joined.back() != '\\') joined += windows ? '\\' : '/';
  return joined + *path;
}

std::vector<std::string> scheme_file_paths(const std::vector<std::string>& args,
                                           std::string_view cwd) {
  std::vector<std::string> paths;
  for (std::size_t i = 1; i < args.size() && paths.size() < max_file_arguments; ++i) {
    if (auto path = scheme_file_path(args[i], cwd)) paths.push_back(std::move(*path));
  }
  return paths;
}

std::vector<std::string> hand_over_arguments(const std::vector<std::string>& args,
                                             std::string_view cwd) {
  std::vector<std::string> out;
  out.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto path = i == 0 ? std::nullopt : scheme_file_path(args[i], cwd);
    out.push_back(path ? std::move(*path) : args[i]);
  }
  return out;
}

std::optional<std::string> deep_link_from(const std::vector<std::string>& args) {
  if (args.size() != 2 || !is_url_of_scheme(args[1], settings::deep_link_scheme))
    return std::nullopt;
  return args[1];
}

}  // namespace pendalo::host
