#pragma once
// Everything the host is configured with; fixed when the program is built, never read from a file.
#include <string_view>

#include "pendalo/host/view_rules.hpp"

#if !defined(PENDALO_VERSION) || !defined(PENDALO_APP_ID)
#error "the build defines PENDALO_VERSION and PENDALO_APP_ID"
#endif

namespace pendalo::host::settings {

inline constexpr std::string_view product_name = "Pendalo";
inline constexpr std::string_view version = PENDALO_VERSION;

// Names the per-user web-view profile and the desktop entry. Changing it loses every user's
// stored scene and settings, so it must stay the same from release to release.
inline constexpr std::string_view application_id = PENDALO_APP_ID;

// The only scheme accepted as a deep link on the command line.
inline constexpr std::string_view deep_link_scheme = "pendalo";

// Folder under the per-user runtime directory holding the single-instance lock and socket.
inline constexpr std::string_view instance_folder = "pendalo";

struct WindowSpec {
  std::string_view label;
  std::string_view title;
  int width;
  int height;
  int min_width;
  int min_height;
  bool resizable;
};

inline constexpr WindowSpec main_window{"main", "PE:NDALO", 1280, 800, 360, 640, true};

// Zoom by shortcuts, browser extras and drops reaching the page are all off; scripts are on;
// one window only. Audio may start at once because the page starts sounding with no gesture.
inline constexpr ViewRules view_rules{
    .scripts = true,
    .zoom_shortcuts = false,
    .context_menu = false,
    .drops_reach_page = false,
    .new_windows = false,
    .autoplay = true,
    .developer_tools = false,
    .origin_is_secure = true,
    // Measured under Xvfb (Mesa's llvmpipe), twelve swinging balls: compositing drew and showed
    // the whole window every frame, on two llvmpipe threads; the plain mode shows only the
    // stage's repainted box.
    .composite_on_software_gl = false,
};

}  // namespace pendalo::host::settings
