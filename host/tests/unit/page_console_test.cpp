/*
 * Checks console_lines, which turns a console message from the page into terminal lines, each
 * prefixed with "page:" and a level. Also checks that the forwarding script posts on
 * console_channel.
 */
#include <gtest/gtest.h>

#include "pendalo/host/page_console.hpp"

using namespace pendalo::host;

TEST(PageConsole, EveryLineIsPrefixedWithItsLevel) {
  struct Case {
    const char* level;
    std::string text;
    std::string lines;
  };
  // Each line of a multi-line message gets its own prefix, and an empty message still gives one
  // prefixed line.
  const Case cases[] = {
      {"error", "WASM init failed", "page: error: WASM init failed\n"},
      {"warn", "frame failed", "page: warning: frame failed\n"},
      {"error", "", "page: error: \n"},
      {"error", "TypeError: x\nboot@pendalo://app/assets/index-C152pN25.js:1:2",
       "page: error: TypeError: x\npage: error: boot@pendalo://app/assets/index-C152pN25.js:1:2\n"},
      // the page's text cannot forge lines of its own or drive the terminal
      {"error", "a\rpage: error: forged\x1b[2J\tb\x7f",
       "page: error: a page: error: forged [2J b \n"},
      // a level the forwarding script never sends is shown as the milder one
      {"log", "x", "page: warning: x\n"},
      {"", "x", "page: warning: x\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(console_lines(c.level, c.text), c.lines) << c.text;
}

TEST(PageConsole, AHugeMessageIsCut) {
  // With four times the limit as input, the text is cut to exactly max_console_bytes and marked "
  // [cut]".
  std::string lines = console_lines("error", std::string(max_console_bytes * 4, 'x'));
  EXPECT_EQ(lines, "page: error: " + std::string(max_console_bytes, 'x') + " [cut]\n");
}

TEST(PageConsole, TheScriptPostsOnTheChannelByItsName) {
  std::string_view script = console_forwarding_script();
  EXPECT_NE(script.find("messageHandlers." + std::string(console_channel)), std::string::npos);
}
