/*
 * Checks the progress line of an export. It starts with a carriage return, holds no line feed,
 * shows the share done and the time left, and is padded so a later, shorter line covers an earlier
 * one.
 */
#include <gtest/gtest.h>

#include "pendalo/host/export_progress.hpp"

using namespace pendalo::host;

TEST(ExportProgress, ShowsTheShareDoneAndTheTimeLeftOnOneLineRewrittenInPlace) {
  struct Case {
    std::uint64_t done;
    std::uint64_t total;
    double elapsed;
    const char* shown;
  };
  // Time left scales the elapsed time by the work remaining. For example, 120000 of 480000 done in
  // 10 s leaves 360000, which gives 30 s. Nothing done gives no estimate, the estimate is capped
  // at 99:59:59, done past total shows 100%, and a zero total shows only "rendering".
  const Case cases[] = {
      {0, 480000, 0.5, "pendalo: 0% rendered"},
      {120000, 480000, 10, "pendalo: 25% rendered, 0:30 left"},
      {470000, 480000, 94, "pendalo: 97% rendered, 0:02 left"},
      {480000, 480000, 60, "pendalo: 100% rendered, 0:00 left"},
      {1000, 4800000, 1, "pendalo: 0% rendered, 1:19:59 left"},
      {1, 1u << 31, 1e9, "pendalo: 0% rendered, 99:59:59 left"},
      {9, 5, 1, "pendalo: 100% rendered, 0:00 left"},
      {0, 0, 1, "pendalo: rendering"},
  };
  for (const auto& c : cases) {
    std::string line = progress_line(c.done, c.total, c.elapsed);
    ASSERT_EQ(line.front(), '\r');
    EXPECT_EQ(line.find('\n'), std::string::npos);
    std::string shown = line.substr(1);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    EXPECT_EQ(shown, c.shown) << c.done << "/" << c.total;
    // A shorter line covers what a longer one left.
    EXPECT_GE(line.size(), progress_line(1, 3, 1e6).size());
  }
  EXPECT_EQ(progress_cleared().back(), '\r');
}
