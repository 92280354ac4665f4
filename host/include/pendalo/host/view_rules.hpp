#pragma once
// How the web view behaves, decided here and carried out by a backend as given. Each rule is
// one the window's settings fix; a backend that cannot carry one out says so when it starts.
#include <string_view>

namespace pendalo::host {

struct ViewRules {
  bool scripts;           // the page's scripts run
  bool zoom_shortcuts;    // Ctrl +/-/0 and Ctrl+wheel change the zoom; when off it stays 1
  bool context_menu;      // the engine's own menu on a right click
  bool drops_reach_page;  // files dropped on the window reach (and may navigate) the page
  bool new_windows;       // the page may open further windows
  bool autoplay;          // audio starts without a gesture (the stage sounds at once)
  bool developer_tools;   // the engine's inspector
  bool origin_is_secure;  // the origin's scheme counts as secure, as AudioWorklet requires
  // The view composites its layers through GL even where GL is rasterised on the CPU. Off, such
  // a machine gets the view's plain mode: it paints and shows only what changed each frame.
  bool composite_on_software_gl;
};

// What the machine says about its GL: the renderer's name as the driver reports it (empty when
// no context could be made) and the LIBGL_ALWAYS_SOFTWARE setting (empty when unset).
struct GlFacts {
  std::string_view renderer;
  std::string_view always_software;
};

// GL rasterised on the CPU: Mesa's llvmpipe, softpipe or swrast, or forced by the setting.
bool software_gl(const GlFacts& gl);

// Whether the view composites its layers through GL on this machine.
bool composites(const ViewRules& rules, const GlFacts& gl);

}  // namespace pendalo::host
