/*
 * Tests parse_command_line on argument lists as the program receives them. A bare start opens the
 * window, optionally with one deep link, and --version and --help select their own kinds. --export
 * with --from describes an export job with defaults for rate and bits. Bad input must be refused
 * with a non-empty message on a single line, and an unknown option is named in a fixed wording.
 */
#include <gtest/gtest.h>

#include "pendalo/host/command_line.hpp"

using namespace pendalo::host;

namespace {
// args is taken by value, so the caller's list is untouched; the program name goes in at index 0,
// so each case lists only what follows it.
std::vector<std::string> with_program(std::vector<std::string> args) {
  args.insert(args.begin(), "pendalo");
  return args;
}
}  // namespace

TEST(CommandLine, KeepsTheWindowAndItsDeepLinkWithoutOptions) {
  auto bare = parse_command_line({"pendalo"});
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare.value().kind, CommandKind::window);
  EXPECT_EQ(bare.value().deep_link, std::nullopt);
  auto linked = parse_command_line({"pendalo", "pendalo://open"});
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked.value().kind, CommandKind::window);
  EXPECT_EQ(linked.value().deep_link, "pendalo://open");
  auto version = parse_command_line({"pendalo", "--version"});
  ASSERT_TRUE(version);
  EXPECT_EQ(version.value().kind, CommandKind::version);
  auto help = parse_command_line({"pendalo", "--help"});
  ASSERT_TRUE(help);
  EXPECT_EQ(help.value().kind, CommandKind::help);
  for (std::string_view option : {"--export", "--from", "--seconds", "--bars", "--rate", "--bits"})
    EXPECT_NE(help_text().find(option), std::string_view::npos) << option;
}

TEST(CommandLine, ReadsAnExportJob) {
  struct Case {
    std::vector<std::string> args;
    std::optional<double> seconds;
    std::optional<double> bars;
    int rate;
    int bits;
  };
  // Options may come in any order; rate and bits default to 48000 and 24, seconds and bars stay
  // empty unless given, "a.FLAC" shows the extension is matched without regard to case, and
  // "-.pendalo" is read as the value of --from even though it begins with a dash.
  const Case cases[] = {
      {{"--export", "a.wav", "--from", "s.pendalo"}, std::nullopt, std::nullopt, 48000, 24},
      {{"--from", "s.pendalo", "--export", "a.FLAC", "--bars", "8"}, std::nullopt, 8, 48000, 24},
      {{"--export", "a.wav", "--from", "s.pendalo", "--seconds", "2.5", "--rate", "96000", "--bits",
        "16"},
       2.5,
       std::nullopt,
       96000,
       16},
      {{"--export", "a.wav", "--from", "s.pendalo", "--seconds", "0.75"},
       0.75,
       std::nullopt,
       48000,
       24},
      {{"--export", "out dir/a.wav", "--from", "-.pendalo", "--rate", "44100"},
       std::nullopt,
       std::nullopt,
       44100,
       24},
  };
  for (const auto& c : cases) {
    auto parsed = parse_command_line(with_program(c.args));
    ASSERT_TRUE(parsed) << parsed.error().message;
    const auto& job = parsed.value().job;
    EXPECT_EQ(parsed.value().kind, CommandKind::export_file);
    EXPECT_EQ(job.seconds, c.seconds);
    EXPECT_EQ(job.bars, c.bars);
    EXPECT_EQ(job.sample_rate, c.rate);
    EXPECT_EQ(job.bits, c.bits);
  }
}

TEST(CommandLine, RefusesBadInputWithOneLine) {
  // Refused here: an unsupported or absent extension, a missing option or value, an empty value, a
  // rate or bit depth outside those accepted, zero, negative or non-finite lengths, numbers that
  // are not plain decimals, control characters, both --seconds and --bars, a repeated option, a
  // stray argument, and --help or --version mixed with an export.
  const std::vector<std::string> cases[] = {
      {"--export", "a.mp3", "--from", "s.pendalo"},
      {"--export", "a", "--from", "s.pendalo"},
      {"--export", "a.wav"},
      {"--from", "s.pendalo"},
      {"--export", "a.wav", "--from"},
      {"--export", "a.wav", "--from", ""},
      {"--export", "a.wav", "--from", "s.pendalo", "--rate", "22050"},
      {"--export", "a.wav", "--from", "s.pendalo", "--rate", "48k"},
      {"--export", "a.wav", "--from", "s.pendalo", "--bits", "32"},
      {"--export", "a.wav", "--from", "s.pendalo", "--bits", "16.0"},
      {"--export", "a.wav", "--from", "s.pendalo", "--seconds", "0"},
      {"--export", "a.wav", "--from", "s.pendalo", "--seconds", "-3"},
      {"--export", "a.wav", "--from", "s.pendalo", "--seconds", "nan"},
      {"--export", "a.wav", "--from", "s.pendalo", "--seconds", "inf"},
      {"--export", "a.wav", "--from", "s.pendalo", "--seconds", "1e999"},
      {"--export", "a.wav", "--from", "s.pendalo", "--seconds", "3s"},
      {"--export", "a.wav", "--from", "s.pendalo", "--seconds", " 5"},
      {"--export", "a.wav", "--from", "s.pendalo", "--seconds", "5 "},
      {"--export", "a.wav", "--from", "s.pendalo", "--bars", "0x10"},
      {"--export", "a.wav", "--from", "s.pendalo", "--lo\nud", "1"},
      {"--export", "a\r\n.mp3", "--from", "s.pendalo"},
      {"--export", "a.wav", "--from", "s.pendalo", "--bars", ""},
      {"--export", "a.wav", "--from", "s.pendalo", "--seconds", "3", "--bars", "2"},
      {"--export", "a.wav", "--export", "b.wav", "--from", "s.pendalo"},
      {"--export", "a.wav", "--from", "s.pendalo", "--loud", "1"},
      {"--export", "a.wav", "--from", "s.pendalo", "extra"},
      {"--help", "--export", "a.wav"},
      {"--version", "--export", "a.wav"},
      // Numbers are plain decimals: what strtod would also take is refused.
      {"--export", "a.wav", "--from", "s.pendalo", "--seconds", " 5"},
      {"--export", "a.wav", "--from", "s.pendalo", "--seconds", "0x10"},
      {"--export", "a.wav", "--from", "s.pendalo", "--seconds", "1e3"},
      {"--export", "a.wav", "--from", "s.pendalo", "--seconds", "+5"},
      {"--export", "a.wav", "--from", "s.pendalo", "--bars", "2."},
      {"--export", "a.wav", "--from", "s.pendalo", "--bars", "1.2.3"},
  };
  for (const auto& args : cases) {
    auto parsed = parse_command_line(with_program(args));
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    ASSERT_FALSE(parsed) << shown;
    EXPECT_FALSE(parsed.error().message.empty()) << shown;
    // No newline is allowed even when an argument holds one, as "--lo\nud" and "a\r\n.mp3" do, so
    // the message always stays on one line.
    EXPECT_EQ(parsed.error().message.find('\n'), std::string::npos) << shown;
  }
}

// The wording is the same in every position: alone, last with no value after it, and before
// --from, where the unknown option is reported rather than anything else.
TEST(CommandLine, NamesAnUnknownOptionAsUnknown) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--loud"},
           {"--export", "a.wav", "--from", "s.pendalo", "--loud"},
           {"--export", "a.wav", "--loud", "1", "--from", "s.pendalo"}}) {
    auto parsed = parse_command_line(with_program(args));
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message, "unknown option --loud");
  }
}
