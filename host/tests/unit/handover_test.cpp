/*
 * Checks the frame one launch sends to a running instance. It is a four-byte tag and a 32-bit body
 * length, then a counted argument list, the working directory and an optional activation token,
 * each with its length first. The tests cover round trips, the token's source in the environment,
 * the limits encoding refuses, truncated input and malformed frames.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "pendalo/host/handover.hpp"

using namespace pendalo::host;
using namespace std::string_literals;

namespace {

// Writes v as four bytes, lowest first, as the frame's length fields expect: 0x01020304 gives 04
// 03 02 01.
std::string u32(std::uint32_t v) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((v >> shift) & 0xffu));
  return out;
}

// Wraps a hand-built body in the tag and its length, so the malformed cases can shape bodies
// freely.
std::string frame(const std::string& body) {
  return "PNDL" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

// An empty argument, a space and non-ASCII bytes test that each argument's bytes survive exactly.
const HandOver sample{{"/usr/bin/pendalo", "pendalo://open?x=1", "", "two words", "ünïcode"},
                      "/home/user/music",
                      "gnome-shell/pendalo/1234-0-host_TIME567"};

// A body of one argument "a", the directory "/" and then the given token with its length.
std::string with_token(const std::string& token) {
  return u32(1) + u32(1) + "a" + u32(1) + "/" + u32(static_cast<std::uint32_t>(token.size())) +
         token;
}

}  // namespace

TEST(HandOver, RoundTripsArgumentsAndDirectory) {
  // Covers an empty directory, an argument near 60000 bytes, and a token of exactly the largest
  // allowed length.
  const HandOver messages[] = {sample,
                               {{"pendalo"}, ""},
                               {{"p", std::string(60000, 'a')}, "/"},
                               {{"p"}, "/", std::string(max_activation_token_bytes, 't')}};
  for (const auto& message : messages) {
    auto encoded = encode_hand_over(message);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(frame_progress(encoded.value()), FrameProgress::complete);
    auto decoded = decode_hand_over(encoded.value());
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(decoded.value().args, message.args);
    EXPECT_EQ(decoded.value().cwd, message.cwd);
    EXPECT_EQ(decoded.value().activation_token, message.activation_token);
  }
}

TEST(HandOver, AFrameWithoutATokenStillParses) {
  // What launches of earlier releases send: the body ends after the working directory.
  auto old = decode_hand_over(frame(u32(2) + u32(7) + "pendalo" + u32(3) + "a b" + u32(1) + "/"));
  ASSERT_TRUE(old) << old.error().message;
  EXPECT_EQ(old.value().args, (std::vector<std::string>{"pendalo", "a b"}));
  EXPECT_EQ(old.value().cwd, "/");
  EXPECT_EQ(old.value().activation_token, "");
  // A token field of length zero decodes like no token field at all.
  auto empty_token = decode_hand_over(frame(with_token("")));
  ASSERT_TRUE(empty_token);
  EXPECT_EQ(empty_token.value().activation_token, "");
}

TEST(HandOver, TheTokenComesFromTheLauncherEnvironment) {
  struct Case {
    const char* xdg_activation_token;
    const char* desktop_startup_id;
    std::string token;
  };
  const std::string longest(max_activation_token_bytes, 'x');
  const std::string too_long = longest + "x";
  // The XDG activation token wins when it is set and not empty; otherwise the startup id is used.
  // A control character, a non-ASCII byte or one byte past the limit gives an empty token, without
  // falling back to the other value.
  const Case cases[] = {
      {nullptr, nullptr, ""},
      {"", "", ""},
      {"wl-token-1", nullptr, "wl-token-1"},
      {nullptr, "xfce4-panel-12-host-pendalo-0_TIME4242", "xfce4-panel-12-host-pendalo-0_TIME4242"},
      {"wl-token-1", "x11-id_TIME1", "wl-token-1"},
      {"", "x11-id_TIME1", "x11-id_TIME1"},
      {longest.c_str(), nullptr, longest},
      // not a launcher's token: nothing is handed over rather than something damaged
      {"line\nbreak", "x11-id_TIME1", ""},
      {"tab\there", nullptr, ""},
      {"\x7f", nullptr, ""},
      {"caf\xc3\xa9", nullptr, ""},
      {too_long.c_str(), nullptr, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(activation_token_from(c.xdg_activation_token, c.desktop_startup_id), c.token)
        << (c.xdg_activation_token ? c.xdg_activation_token : "(unset)") << " / "
        << (c.desktop_startup_id ? c.desktop_startup_id : "(unset)");
  }
}

TEST(HandOver, EncodingRefusesWhatTheReceiverWouldNotTake) {
  EXPECT_FALSE(encode_hand_over({{}, "/"}));  // a launch started with no arguments at all
  // A large argument, two arguments too large together, and a directory filling the whole limit
  // are each refused.
  EXPECT_FALSE(encode_hand_over({{"p", std::string(max_hand_over_bytes, 'a')}, "/"}));
  EXPECT_FALSE(encode_hand_over({{"p", std::string(40000, 'a'), std::string(40000, 'b')}, "/"}));
  EXPECT_FALSE(encode_hand_over({{"p"}, std::string(max_hand_over_bytes, '/')}));
}

TEST(HandOver, EveryTruncationWaitsForMoreAndNeverDecodes) {
  auto encoded = encode_hand_over(sample).value();
  // Every proper prefix, the empty one included, must report need_more and must not decode.
  for (std::size_t n = 0; n < encoded.size(); ++n) {
    auto prefix = std::string_view(encoded).substr(0, n);
    EXPECT_EQ(frame_progress(prefix), FrameProgress::need_more) << n;
    EXPECT_FALSE(decode_hand_over(prefix)) << n;
  }
}

TEST(HandOver, HostileFramesAreRefused) {
  const std::string good = encode_hand_over(sample).value();
  const std::pair<const char*, std::string> cases[] = {
      {"wrong magic", "XNDL" + good.substr(4)},
      {"wrong magic early", "PX"},
      {"bytes after the frame", good + "x"},
      {"declared length past the limit", "PNDL" + u32(max_hand_over_bytes)},
      {"declared length 4 GiB", "PNDL" + u32(0xffffffffu)},
      {"no argument", frame(u32(0) + u32(0))},
      {"count larger than the body", frame(u32(0xffffffffu) + u32(1) + "a" + u32(0))},
      {"argument past the end", frame(u32(1) + u32(100) + "abc")},
      {"argument length 4 GiB", frame(u32(1) + u32(0xffffffffu) + "abc")},
      {"directory missing", frame(u32(1) + u32(1) + "a")},
      {"directory past the end", frame(u32(1) + u32(1) + "a" + u32(5) + "/")},
      {"NUL in an argument", frame(u32(1) + u32(3) + "a\0b"s + u32(1) + "/")},
      {"NUL in the directory", frame(u32(1) + u32(1) + "a" + u32(2) + "/\0"s)},
      {"token past the end", frame(u32(1) + u32(1) + "a" + u32(1) + "/" + u32(9) + "tok")},
      {"token length cut short", frame(u32(1) + u32(1) + "a" + u32(1) + "/" + "\x01\x00")},
      {"token with a line break", frame(with_token("a\nb"))},
      {"token with a NUL", frame(with_token("a\0b"s))},
      {"token too long", frame(with_token(std::string(max_activation_token_bytes + 1, 't')))},
      {"bytes after the token", frame(with_token("tok") + "junk")},
      {"empty body", frame("")},
  };
  for (const auto& [what, bytes] : cases) EXPECT_FALSE(decode_hand_over(bytes)) << what;
  // frame_progress already reports invalid for a wrong tag, trailing bytes or a declared length at
  // the limit, before any body arrives.
  EXPECT_EQ(frame_progress("XNDL"), FrameProgress::invalid);
  EXPECT_EQ(frame_progress(good + "x"), FrameProgress::invalid);
  EXPECT_EQ(frame_progress("PNDL" + u32(max_hand_over_bytes)), FrameProgress::invalid);
  // The smallest well-formed body: one argument, a directory and no token.
  EXPECT_TRUE(decode_hand_over(frame(u32(1) + u32(1) + "a" + u32(1) + "/")));
}
