#include <gtest/gtest.h>

#include <cstdint>

#include "pendalo/host/handover.hpp"

using namespace pendalo::host;
using namespace std::string_literals;

namespace {

std::string u32(std::uint32_t v) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((v >> shift) & 0xffu));
  return out;
}

std::string frame(const std::string& body) {
  return "PNDL" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

const HandOver sample{{"/usr/bin/pendalo", "pendalo://open?x=1", "", "two words", "ünïcode"},
                      "/home/user/music"};

}  // namespace

TEST(HandOver, RoundTripsArgumentsAndDirectory) {
  const HandOver messages[] = {sample, {{"pendalo"}, ""}, {{"p", std::string(60000, 'a')}, "/"}};
  for (const auto& message : messages) {
    auto encoded = encodeHandOver(message);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(frameProgress(encoded.value()), FrameProgress::complete);
    auto decoded = decodeHandOver(encoded.value());
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(decoded.value().args, message.args);
    EXPECT_EQ(decoded.value().cwd, message.cwd);
  }
}

TEST(HandOver, EncodingRefusesWhatTheReceiverWouldNotBuffer) {
  EXPECT_FALSE(encodeHandOver({{"p", std::string(maxHandOverBytes, 'a')}, "/"}));
  EXPECT_FALSE(encodeHandOver({{"p", std::string(40000, 'a'), std::string(40000, 'b')}, "/"}));
  EXPECT_FALSE(encodeHandOver({{"p"}, std::string(maxHandOverBytes, '/')}));
}

TEST(HandOver, EveryTruncationWaitsForMoreAndNeverDecodes) {
  auto encoded = encodeHandOver(sample).value();
  for (std::size_t n = 0; n < encoded.size(); ++n) {
    auto prefix = std::string_view(encoded).substr(0, n);
    EXPECT_EQ(frameProgress(prefix), FrameProgress::needMore) << n;
    EXPECT_FALSE(decodeHandOver(prefix)) << n;
  }
}

TEST(HandOver, HostileFramesAreRefused) {
  const std::string good = encodeHandOver(sample).value();
  const std::pair<const char*, std::string> cases[] = {
      {"wrong magic", "XNDL" + good.substr(4)},
      {"wrong magic early", "PX"},
      {"bytes after the frame", good + "x"},
      {"declared length past the limit", "PNDL" + u32(maxHandOverBytes)},
      {"declared length 4 GiB", "PNDL" + u32(0xffffffffu)},
      {"no argument", frame(u32(0) + u32(0))},
      {"count larger than the body", frame(u32(0xffffffffu) + u32(1) + "a" + u32(0))},
      {"argument past the end", frame(u32(1) + u32(100) + "abc")},
      {"argument length 4 GiB", frame(u32(1) + u32(0xffffffffu) + "abc")},
      {"directory missing", frame(u32(1) + u32(1) + "a")},
      {"directory past the end", frame(u32(1) + u32(1) + "a" + u32(5) + "/")},
      {"bytes after the directory", frame(u32(1) + u32(1) + "a" + u32(1) + "/" + "junk")},
      {"NUL in an argument", frame(u32(1) + u32(3) + "a\0b"s + u32(1) + "/")},
      {"NUL in the directory", frame(u32(1) + u32(1) + "a" + u32(2) + "/\0"s)},
      {"empty body", frame("")},
  };
  for (const auto& [what, bytes] : cases) EXPECT_FALSE(decodeHandOver(bytes)) << what;
  EXPECT_EQ(frameProgress("XNDL"), FrameProgress::invalid);
  EXPECT_EQ(frameProgress(good + "x"), FrameProgress::invalid);
  EXPECT_EQ(frameProgress("PNDL" + u32(maxHandOverBytes)), FrameProgress::invalid);
  EXPECT_TRUE(decodeHandOver(frame(u32(1) + u32(1) + "a" + u32(1) + "/")));
}
