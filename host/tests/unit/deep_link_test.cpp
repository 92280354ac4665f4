/*
 * Checks that a deep link is taken from the arguments only when exactly one argument follows the
 * program path and it is a URL of the pendalo scheme, and checks that scheme test on its own, case
 * by case.
 */
#include <gtest/gtest.h>

#include "pendalo/host/deep_link.hpp"

using namespace pendalo::host;

TEST(DeepLink, RecordsOnlyASingleArgumentOfTheScheme) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> link;
  };
  // The scheme matches in any case, and a bare "pendalo:" counts. An empty list, a second
  // argument, another scheme, a path or an empty argument all yield no link.
  const Case cases[] = {
      {{"pendalo", "pendalo://open?set=waltz"}, "pendalo://open?set=waltz"},
      {{"/usr/bin/pendalo", "PENDALO://Open"}, "PENDALO://Open"},
      {{"pendalo", "pendalo:scene"}, "pendalo:scene"},
      {{"pendalo"}, std::nullopt},
      {{}, std::nullopt},
      {{"pendalo", "pendalo://a", "pendalo://b"}, std::nullopt},
      {{"pendalo", "pendalo://a", "--x"}, std::nullopt},
      {{"pendalo", "https://example.org"}, std::nullopt},
      {{"pendalo", "/home/user/scene.txt"}, std::nullopt},
      {{"pendalo", ""}, std::nullopt},
  };
  // A failing case is labelled by its second argument, or by nothing when the list holds one
  // argument or none.
  for (const auto& c : cases)
    EXPECT_EQ(deep_link_from(c.args), c.link) << (c.args.size() > 1 ? c.args[1] : "");
}

TEST(DeepLink, ParsesTheSchemeAsAUrlWould) {
  // A port above 65535 must fail, as must a six-digit port even when its value is 80, a port past
  // 64 bits, spaces, angle brackets, a line break or an unclosed bracket. A scheme name with other
  // characters around it fails too.
  const std::pair<const char*, bool> cases[] = {
      {"pendalo://open/x?y=1#z", true},
      {"pendalo:", true},
      {"pendalo:///path", true},
      {"pendalo://user@host:8080/p", true},
      {"pendalo://[::1]:80/", true},
      {"Pendalo://x", true},
      {"pendalo", false},
      {":pendalo", false},
      {"pendalo-x://a", false},
      {"xpendalo://a", false},
      {"pen dalo://a", false},
      {"1pendalo://a", false},
      {"pendalo://a b/", false},
      {"pendalo://a<b/", false},
      {"pendalo://host:99999/", false},
      {"pendalo://host:123456/", false},
      {"pendalo://host:000080/", false},
      {"pendalo://host:18446744073709551617/", false},
      {"pendalo://host:99999999999999999999999999999999999999/x", false},
      {"pendalo://host:8x/", false},
      {"pendalo://[::1/", false},
      {"pendalo://a\nb", false},
      {"C:\\Users\\scene", false},
  };
  for (auto [text, expected] : cases)
    EXPECT_EQ(is_url_of_scheme(text, "pendalo"), expected) << text;
}
