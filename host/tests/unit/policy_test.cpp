#include <gtest/gtest.h>

#include <sstream>

#include "pendalo/host/failure.hpp"
#include "pendalo/host/focus_policy.hpp"
#include "pendalo/host/origin.hpp"
#include "pendalo/host/profile.hpp"

using namespace pendalo::host;

TEST(HandOverAnswer, BringsForwardOnlyAShownWindowThatIsNotInFront) {
  for (int bits = 0; bits < 8; ++bits) {
    WindowState state{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
    int raised = 0;
    WindowOps ops{[&] { return state; }, [&] { ++raised; }};
    answer_hand_over(&ops);
    EXPECT_EQ(raised, state.visible && !state.minimised && !state.foreground ? 1 : 0)
        << "visible " << state.visible << " minimised " << state.minimised << " foreground "
        << state.foreground;
  }
  answer_hand_over(nullptr);  // the window is already gone: nothing to ask
}

TEST(Origin, OnlyThePageOriginIsNavigable) {
  const std::pair<const char*, bool> cases[] = {
      {"pendalo://app/index.html", true},
      {"pendalo://app", true},
      {"pendalo://app/?x#y", true},
      {"PENDALO://APP/samples", true},
      {"pendalo://app.evil/", false},
      {"pendalo://evil/app", false},
      {"pendalo://user@app/", false},
      {"pendalo://app:80/", false},
      {"pendalo:app", false},
      {"file:///home/user/dropped.wav", false},
      {"http://app/", false},
      {"about:blank", false},
      {"", false},
  };
  for (auto [uri, inside] : cases) EXPECT_EQ(origin::contains(uri), inside) << uri;
  EXPECT_TRUE(origin::contains(origin::start_url));
}

TEST(Origin, RequestsArePassedOnByTheirPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"pendalo://app/samples/bell.wav?x#y", "/samples/bell.wav?x#y"},
      {"pendalo://app", "/"},
      {"pendalo://app?x", "?x"},
      {"pendalo://app/", "/"},
      {"pendalo:/index.html", "/index.html"},
  };
  for (auto [uri, path] : cases) EXPECT_EQ(origin::path_of(uri), path) << uri;
}

TEST(Profile, FollowsTheBaseDirectoryRules) {
  auto dirs = profile_dirs(nullptr, nullptr, "/home/ana");
  ASSERT_TRUE(dirs);
  EXPECT_EQ(dirs.value().data, "/home/ana/.local/share/org.pendalo.Pendalo/webview");
  EXPECT_EQ(dirs.value().cache, "/home/ana/.cache/org.pendalo.Pendalo/webview");
  dirs = profile_dirs("/data", "/cache", "/home/ana");
  EXPECT_EQ(dirs.value().data, "/data/org.pendalo.Pendalo/webview");
  EXPECT_EQ(dirs.value().cache, "/cache/org.pendalo.Pendalo/webview");
  dirs = profile_dirs("relative", "", "/home/ana");
  EXPECT_EQ(dirs.value().data, "/home/ana/.local/share/org.pendalo.Pendalo/webview");
  EXPECT_EQ(dirs.value().cache, "/home/ana/.cache/org.pendalo.Pendalo/webview");
}

TEST(Failure, WritesTheMessageAndGivesStatus101) {
  std::ostringstream out;
  EXPECT_EQ(report_failure(Error{"cannot open display :9"}, out), 101);
  EXPECT_EQ(out.str(), "error while running Pendalo: cannot open display :9\n");
}
