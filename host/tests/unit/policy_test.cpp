#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pendalo/host/asset_table.hpp"
#include "pendalo/host/failure.hpp"
#include "pendalo/host/focus_policy.hpp"
#include "pendalo/host/origin.hpp"
#include "pendalo/host/profile.hpp"

using namespace pendalo::host;

TEST(HandOverAnswer, BringsForwardOnlyAShownWindowThatIsNotInFront) {
  for (std::string_view token : {"", "launcher-token_TIME42"}) {
    for (int bits = 0; bits < 8; ++bits) {
      WindowState state{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
      std::vector<std::string> raised;
      std::vector<std::string> ended;
      WindowOps ops{[&] { return state; }, [&](std::string_view t) { raised.emplace_back(t); },
                    [&](std::string_view t) { ended.emplace_back(t); }};
      answer_hand_over(&ops, token);
      bool forward = state.visible && !state.minimised && !state.foreground;
      // A window that stays where it is still ends the launcher's startup sequence.
      EXPECT_EQ(raised,
                forward ? std::vector<std::string>{std::string(token)} : std::vector<std::string>{})
          << "visible " << state.visible << " minimised " << state.minimised << " foreground "
          << state.foreground << " token '" << token << "'";
      EXPECT_EQ(ended, !forward && !token.empty() ? std::vector<std::string>{std::string(token)}
                                                  : std::vector<std::string>{})
          << "visible " << state.visible << " minimised " << state.minimised << " foreground "
          << state.foreground << " token '" << token << "'";
    }
  }
  answer_hand_over(nullptr, "token");  // the window is already gone: nothing to ask
}

TEST(AssetRequests, OnlyThePageOwnAuthorityIsServed) {
  const std::pair<const char*, const char*> cases[] = {
      {"pendalo://app/index.html", "/index.html"},
      {"pendalo://app/", "/index.html"},
      {"pendalo://app", "/index.html"},
      {"PENDALO://APP/samples/bell.wav", "/samples/bell.wav"},
      {"pendalo://app/samples/bell.wav?x#y", "/samples/bell.wav"},
      {"pendalo://other/index.html", nullptr},
      {"pendalo://other/samples/bell.wav", nullptr},
      {"pendalo://app.other/index.html", nullptr},
      {"pendalo://user@app/index.html", nullptr},
      {"pendalo://app:8080/index.html", nullptr},
      {"pendalo:///index.html", nullptr},
      {"pendalo:index.html", nullptr},
      {"", nullptr},
  };
  for (auto [uri, key] : cases) {
    auto asset = answer_request(uri, embedded_assets());
    EXPECT_EQ(asset.ok(), key != nullptr) << uri;
    if (asset && key != nullptr) {
      EXPECT_EQ(asset.value().path, key) << uri;
    }
  }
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
