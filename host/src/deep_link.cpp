#include "pendalo/host/deep_link.hpp"

#include <algorithm>
#include <cctype>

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
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return false;
  auto rest = text.substr(colon + 1);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    return valid_authority(rest.substr(0, rest.find_first_of("/?#")));
  }
  return true;
}

std::optional<std::string> deep_link_from(const std::vector<std::string>& args) {
  if (args.size() != 2 || !is_url_of_scheme(args[1], settings::deep_link_scheme))
    return std::nullopt;
  return args[1];
}

}  // namespace pendalo::host
