// Arguments and deep links as Windows gives them: a UTF-16 command line.
#include <gtest/gtest.h>

#include "pendalo/host/deep_link.hpp"
#include "pendalo/host/platform.hpp"
#include "pendalo/host/windows/wide_text.hpp"

using namespace pendalo::host;
using namespace pendalo::host::windows;

// Backslashes are special only before a quote: "a\"b" yields a"b, while c\\d outside quotes keeps
// both backslashes, and a bare "" still yields an empty argument.
TEST(CommandLine, SplitsByTheSystemsRulesIntoUtf8) {
  struct Case {
    const wchar_t* command_line;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {L"\"C:\\Program Files\\Pendalo\\pendalo.exe\" pendalo://app/\u00f1and\u00fa?q=\u00fcber",
       {"C:\\Program Files\\Pendalo\\pendalo.exe", "pendalo://app/ñandú?q=über"}},
      // Outside the basic plane: a surrogate pair becomes one four-byte character.
      {L"p.exe \"\u66f2 \U0001F3B5\"", {"p.exe", "曲 🎵"}},
      {L"p.exe \"a\\\"b\" c\\\\d \"\"", {"p.exe", "a\"b", "c\\\\d", ""}},
      // A lone surrogate, as a file name may hold: replaced, the argument kept whole.
      {L"p.exe a\xD800z", {"p.exe", "a\xEF\xBF\xBDz"}},
  };
  for (const auto& c : cases) EXPECT_EQ(arguments_from_command_line(c.command_line), c.args);
}

// Only a single argument after the program can be a link, and its scheme is matched without regard
// to case; a second argument or another scheme gives none.
TEST(CommandLine, RecordsANonAsciiDeepLinkOnlyWhenItIsTheOneArgument) {
  struct Case {
    const wchar_t* command_line;
    std::optional<std::string> link;
  };
  const Case cases[] = {
      {L"pendalo.exe \"pendalo://app/\u00f1and\u00fa \u66f2\"", "pendalo://app/ñandú 曲"},
      {L"pendalo.exe PENDALO://app/\u00e9", "PENDALO://app/é"},
      {L"pendalo.exe pendalo://app/\u00e9 second", std::nullopt},
      {L"pendalo.exe https://example.org/\u00e9", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(deep_link_from(arguments_from_command_line(c.command_line)), c.link)
        << utf8_from_wide(c.command_line);
}

// Valid text survives UTF-8 to UTF-16 and back unchanged; the stray byte 0xFF becomes U+FFFD while
// its neighbours are kept.
TEST(CommandLine, TextRoundTripsAndInvalidUtf8IsReplaced) {
  for (std::string text : {"", "plain", "Zoë 曲 🎵", "C:\\Users\\Zoë\\AppData"})
    EXPECT_EQ(utf8_from_wide(wide_from_utf8(text)), text);
  EXPECT_EQ(wide_from_utf8("a\xFF"
                           "b"),
            L"a\uFFFDb");
}

// With no argv given, the arguments come from the process's own command line, so the first one is
// the path of the test executable.
TEST(CommandLine, TheProgramsOwnArgumentsComeFromItsCommandLine) {
  auto args = platform::arguments(0, nullptr);
  ASSERT_FALSE(args.empty());
  EXPECT_NE(args.front().find("host_platform_tests"), std::string::npos) << args.front();
  EXPECT_FALSE(platform::working_directory().empty());
}
