#include "pendalo/host/export_chunk.hpp"

#include <gtest/gtest.h>

using namespace pendalo::host;

// 1.0f, -1.0f, 0.5f, 0.0f as the page's base64 of little-endian floats.
constexpr std::string_view four_samples = "AACAPwAAgL8AAAA/AAAAAA==";

TEST(ExportChunk, ReadsWholeFramesOfThePagesFloats) {
  auto samples = decode_chunk(four_samples, 2);
  ASSERT_TRUE(samples);
  EXPECT_EQ(*samples, (std::vector<float>{1.0f, -1.0f, 0.5f, 0.0f}));
  // An empty piece is a piece of no frames, not a fault.
  auto empty = decode_chunk("", 2);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(ExportChunk, RefusesWhatIsNotBase64OfWholeFrames) {
  struct Case {
    std::string_view text;
    int channels;
  };
  const Case cases[] = {
      {"AACAPwAAgL8AAAA/", 2},        // three floats: half a stereo frame left over
      {"AACAPw==AAAA", 1},            // padding inside
      {"AACAPw=A", 1},                // a character after the padding
      {"A===", 1},                    // three padding characters
      {"AACA\nPwAA", 1},              // a line break
      {"AACAPwAAgL8AAAA/AAAAAA", 2},  // padding missing
      {"AACAPw==", 0},                // no channels
  };
  for (const auto& c : cases) EXPECT_FALSE(decode_chunk(c.text, c.channels)) << c.text;
  EXPECT_EQ(decode_base64("QUJD"), (std::vector<unsigned char>{'A', 'B', 'C'}));
  EXPECT_EQ(decode_base64("QQ=="), (std::vector<unsigned char>{'A'}));
}
