/*
 * Checks the host's decision rules with no window or engine. The rules cover when a second
 * launch's hand-over raises the window and which asset requests and navigations stay inside the
 * page's origin. They also cover where the profile folders go, how a failure is reported, what
 * launch_spec hands the backend and when the view composites. Each test feeds one function a table
 * of inputs and expected results, and passes callbacks where the function would touch a window.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pendalo/host/asset_table.hpp"
#include "pendalo/host/backend.hpp"
#include "pendalo/host/failure.hpp"
#include "pendalo/host/focus_policy.hpp"
#include "pendalo/host/navigation_policy.hpp"
#include "pendalo/host/origin.hpp"
#include "pendalo/host/page_console.hpp"
#include "pendalo/host/profile.hpp"

using namespace pendalo::host;

TEST(HandOverAnswer, BringsForwardOnlyAShownWindowThatIsNotInFront) {
  // The test runs with and without a startup token, over all eight combinations of visible,
  // minimised and foreground taken from the low three bits.
  for (std::string_view token : {"", "launcher-token_TIME42"}) {
    for (int bits = 0; bits < 8; ++bits) {
      WindowState state{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
      std::vector<std::string> raised;
      std::vector<std::string> ended;
      // The callbacks record what answer_hand_over asks of the window. The first reports state,
      // the second raises with a token and the third ends startup with one; the fourth is left
      // empty.
      WindowOps ops{[&] { return state; },
                    [&](std::string_view t) { raised.emplace_back(t); },
                    [&](std::string_view t) { ended.emplace_back(t); },
                    {}};
      answer_hand_over(&ops, token);
      bool forward = state.visible && !state.minimised && !state.foreground;
      // A window that stays where it is still ends the launcher's startup sequence.
      EXPECT_EQ(raised,
                forward ? std::vector<std::string>{std::string(token)} : std::vector<std::string>{})
          << "visible " << state.visible << " minimised " << state.minimised << " foreground "
          << state.foreground << " token '" << token << "'";
      // Raising passes the token even when it is empty, but ending is asked for only with a
      // non-empty token.
      EXPECT_EQ(ended, !forward && !token.empty() ? std::vector<std::string>{std::string(token)}
                                                  : std::vector<std::string>{})
          << "visible " << state.visible << " minimised " << state.minimised << " foreground "
          << state.foreground << " token '" << token << "'";
    }
  }
  answer_hand_over(nullptr, "token");  // the window is already gone: nothing to ask
}

TEST(AssetRequests, OnlyThePageOwnAuthorityIsServed) {
  // Scheme and authority match in any case, and query and fragment are dropped. An empty path or
  // "/" serves /index.html. User info, a port, and an empty or longer authority are all refused.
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
    // The path is compared only where the lookup and the row both expect an asset.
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
  // Any other scheme, about:blank, or an authority with more, less or extra parts lies outside.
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
  // path_of keeps query and fragment and gives "/" for a bare authority. A query right after the
  // authority is kept alone, and a URI with only scheme and path gives that path.
  for (auto [uri, path] : cases) EXPECT_EQ(origin::path_of(uri), path) << uri;
}

TEST(Profile, FollowsTheBaseDirectoryRules) {
  // The arguments are data home, cache home, HOME, then an optional home from the user database.
  // With only HOME set, data goes under .local/share and cache under .cache.
  auto dirs = profile_dirs(nullptr, nullptr, "/home/ana");
  ASSERT_TRUE(dirs);
  EXPECT_EQ(dirs.value().data, "/home/ana/.local/share/org.pendalo.Pendalo/webview");
  EXPECT_EQ(dirs.value().cache, "/home/ana/.cache/org.pendalo.Pendalo/webview");
  dirs = profile_dirs("/data", "/cache", "/home/ana");
  EXPECT_EQ(dirs.value().data, "/data/org.pendalo.Pendalo/webview");
  EXPECT_EQ(dirs.value().cache, "/cache/org.pendalo.Pendalo/webview");
  // Without HOME the user database's home stands in; with neither there is no profile.
  dirs = profile_dirs(nullptr, nullptr, nullptr, "/home/db");
  ASSERT_TRUE(dirs);
  EXPECT_EQ(dirs.value().data, "/home/db/.local/share/org.pendalo.Pendalo/webview");
  EXPECT_EQ(dirs.value().cache, "/home/db/.cache/org.pendalo.Pendalo/webview");
  EXPECT_EQ(profile_dirs(nullptr, nullptr, "/home/ana", "/home/db").value().data,
            "/home/ana/.local/share/org.pendalo.Pendalo/webview");
  // An empty database home with no HOME, or relative homes only, give no profile at all.
  EXPECT_FALSE(profile_dirs(nullptr, nullptr, nullptr, ""));
  EXPECT_FALSE(profile_dirs(nullptr, nullptr, "relative", "also/relative"));
  dirs = profile_dirs("relative", "", "/home/ana");
  // A relative or empty base directory is ignored, and the HOME default is used for that folder.
  EXPECT_EQ(dirs.value().data, "/home/ana/.local/share/org.pendalo.Pendalo/webview");
  EXPECT_EQ(dirs.value().cache, "/home/ana/.cache/org.pendalo.Pendalo/webview");
}

TEST(Failure, WritesTheMessageAndGivesStatus101) {
  std::ostringstream out;
  // report_failure returns the exit status and writes one line with a fixed prefix.
  EXPECT_EQ(report_failure(Error{"cannot open display :9"}, out), 101);
  EXPECT_EQ(out.str(), "error while running Pendalo: cannot open display :9\n");
}

TEST(LaunchSpec, HandsTheBackendTheWindowAndViewRulesOfTheSettings) {
  LaunchSpec launch = launch_spec("/data", "/cache");
  EXPECT_EQ(launch.window.label, "main");
  EXPECT_EQ(launch.window.title, "PE:NDALO");
  EXPECT_EQ(std::pair(launch.window.width, launch.window.height), std::pair(1280, 800));
  EXPECT_EQ(std::pair(launch.window.min_width, launch.window.min_height), std::pair(360, 640));
  EXPECT_TRUE(launch.window.resizable);
  EXPECT_EQ(launch.start_url, "pendalo://app/index.html");
  EXPECT_EQ(std::pair(launch.data_dir, launch.cache_dir),
            std::pair(std::string("/data"), std::string("/cache")));
  EXPECT_EQ(launch.console_channel, console_channel);

  // Each row pairs what launch_spec set with the value this test expects, so a change in the
  // settings shows up under the rule's name.
  const std::pair<const char*, std::pair<bool, bool>> rules[] = {
      // rule: {as handed over, as the window's settings fix it}
      {"scripts", {launch.view.scripts, true}},
      {"zoom by shortcuts", {launch.view.zoom_shortcuts, false}},
      {"context menu", {launch.view.context_menu, false}},
      {"drops reach the page", {launch.view.drops_reach_page, false}},
      {"new windows", {launch.view.new_windows, false}},
      {"autoplay", {launch.view.autoplay, true}},
      {"developer tools", {launch.view.developer_tools, false}},
      {"secure origin", {launch.view.origin_is_secure, true}},
  };
  for (const auto& [rule, values] : rules) EXPECT_EQ(values.first, values.second) << rule;
}

TEST(ViewRules, CompositesExceptWhereGlIsRasterisedOnTheCpu) {
  struct Case {
    std::string_view renderer;
    std::string_view always_software;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", "", true},
      {"softpipe", "", true},
      {"Mesa DRI swrast", "", true},
      {"Software Rasterizer", "", true},
      {"LLVMPIPE (LLVM 19.1.7, 256 bits)", "", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "", false},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", "", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "1", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "true", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "0", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "false", false},
      // No context could be made: nothing says the GL is slow, so the engine's own choice stands.
      {"", "", false},
  };
  // The two copies of settings::view_rules differ only in composite_on_software_gl, which keeps
  // the settings' own value out of the check.
  ViewRules plain = settings::view_rules;
  plain.composite_on_software_gl = false;
  ViewRules always = plain;
  always.composite_on_software_gl = true;
  for (const Case& c : cases) {
    GlFacts gl{c.renderer, c.always_software};
    // A renderer named as a CPU rasteriser counts as software in any case, and an override of "1"
    // or "true" forces it. "0" or "false" does not force it.
    EXPECT_EQ(software_gl(gl), c.software) << c.renderer << " / " << c.always_software;
    // Without the forcing rule, composition is off exactly when GL is software.
    EXPECT_EQ(composites(plain, gl), !c.software) << c.renderer << " / " << c.always_software;
    EXPECT_TRUE(composites(always, gl)) << c.renderer << " / " << c.always_software;
  }
}

TEST(NavigationVerdict, GoesOnlyWhereTheHooksLetAndOpensNoWindowUnlessTheRulesDo) {
  BackendHooks hooks;
  hooks.allow_navigation = [](std::string_view uri) { return origin::contains(uri); };
  // The two copies of the launch rules differ only in new_windows.
  ViewRules closed = launch_spec("", "").view;
  closed.new_windows = false;
  ViewRules opening = closed;
  opening.new_windows = true;
  std::string inside = std::string(origin::start_url);
  struct Case {
    NavigationKind kind;
    const char* uri;
    const ViewRules& rules;
    NavigationVerdict expected;
  } cases[] = {
      {NavigationKind::navigation, inside.c_str(), closed, NavigationVerdict::use},
      {NavigationKind::navigation, "https://example.org/", closed, NavigationVerdict::ignore},
      {NavigationKind::navigation, nullptr, closed, NavigationVerdict::ignore},
      {NavigationKind::new_window, inside.c_str(), closed, NavigationVerdict::ignore},
      {NavigationKind::new_window, inside.c_str(), opening, NavigationVerdict::use},
      {NavigationKind::new_window, "https://example.org/", opening, NavigationVerdict::ignore},
      {NavigationKind::response, "https://example.org/", closed, NavigationVerdict::engine_decides},
  };
  // A navigation goes only where allow_navigation accepts the URI, and a null URI is ignored. A
  // new window needs both new_windows and the hook's consent. A response is left to the engine
  // whatever its URI.
  for (const auto& c : cases) {
    EXPECT_EQ(navigation_verdict(c.kind, c.uri, c.rules, hooks), c.expected)
        << static_cast<int>(c.kind) << " " << (c.uri ? c.uri : "(none)") << " "
        << c.rules.new_windows;
  }
  // A view handed no rule for where it may go goes nowhere.
  EXPECT_EQ(navigation_verdict(NavigationKind::navigation, inside.c_str(), closed, BackendHooks{}),
            NavigationVerdict::ignore);
}
