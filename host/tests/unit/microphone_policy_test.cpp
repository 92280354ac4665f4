/*
 * Checks the two microphone rules. allow_capture grants a capture only when all three hold: the
 * request comes from the page's own scheme and authority, it asks for audio and nothing else, and
 * listening is on. listening_from turns a setting word into that listening flag.
 */
#include "pendalo/host/microphone_policy.hpp"

#include <gtest/gtest.h>

using namespace pendalo::host;

TEST(MicrophonePolicy, OnlyThePageOwnOriginGetsAudioAloneWhileListening) {
  struct Case {
    const char* uri;
    bool audio, video, display;
    bool listening;
    bool allowed;
  };
  // Each row changes one thing from the first row, so a refusal points to a single cause. The
  // second row shows that scheme and host match in any case and that a fragment is ignored.
  const Case cases[] = {
      {"pendalo://app/index.html", true, false, false, true, true},
      {"PENDALO://APP/index.html#x", true, false, false, true, true},
      {"pendalo://app/index.html", true, false, false, false, false},
      {"pendalo://app/index.html", true, true, false, true, false},
      {"pendalo://app/index.html", false, true, false, true, false},
      {"pendalo://app/index.html", false, false, false, true, false},
      {"pendalo://app/index.html", true, false, true, true, false},
      {"pendalo://other/index.html", true, false, false, true, false},
      {"https://app/index.html", true, false, false, true, false},
      {"https://example.com/", true, false, false, true, false},
      {"pendalo://app.example.com/", true, false, false, true, false},
      {"", true, false, false, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(allow_capture({c.uri, c.audio, c.video, c.display}, c.listening), c.allowed)
        << c.uri << " audio " << c.audio << " video " << c.video << " display " << c.display
        << " listening " << c.listening;
  }
}

TEST(MicrophonePolicy, OnlyTheWordOnTurnsListeningOn) {
  EXPECT_TRUE(listening_from("on"));
  // Only the exact word counts: capitals, a trailing space and other truthy words all leave
  // listening off.
  for (const char* word : {"off", "", "ON", "on ", "yes", "true"})
    EXPECT_FALSE(listening_from(word)) << word;
}
