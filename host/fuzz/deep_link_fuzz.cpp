// A text given as a link: what a desktop hands the program when a pendalo: link is opened, and
// what the web view asks the page's origin for. The rules: a link of our scheme starts with the
// scheme in any letter case and a colon and holds no control character; the letter case of the
// scheme never changes the answer; the one argument after the program path is recorded exactly
// when it is such a link; and a path taken from any URI lies inside it.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "fuzz_target.hpp"
#include "pendalo/host/deep_link.hpp"
#include "pendalo/host/origin.hpp"
#include "pendalo/host/settings.hpp"

using namespace pendalo::host;

void pendalo::fuzz::exercise(std::span<const std::uint8_t> input) {
  const std::string text(reinterpret_cast<const char*>(input.data()), input.size());
  const std::string_view scheme = settings::deep_link_scheme;

  const bool link = is_url_of_scheme(text, scheme);
  if (link) {
    PENDALO_FUZZ_CHECK(text.size() > scheme.size() && text[scheme.size()] == ':');
    PENDALO_FUZZ_CHECK(std::none_of(text.begin(), text.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    }));
  }
  std::string flipped = text;
  const auto colon = flipped.find(':');
  for (std::size_t i = 0; i < std::min(colon, flipped.size()); ++i) {
    const auto c = static_cast<unsigned char>(flipped[i]);
    flipped[i] = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
  }
  PENDALO_FUZZ_CHECK(is_url_of_scheme(flipped, scheme) == link);

  auto recorded = deep_link_from({"pendalo", text});
  PENDALO_FUZZ_CHECK(recorded.has_value() == link && (!recorded || *recorded == text));
  PENDALO_FUZZ_CHECK(!deep_link_from({"pendalo", text, text}).has_value());

  const std::string_view path = origin::path_of(text);
  PENDALO_FUZZ_CHECK(
      path.empty() ||
      (path.data() >= text.data() && path.data() + path.size() <= text.data() + text.size()) ||
      path == "/");
  (void)origin::contains(text);
}
