#pragma once
// How the web view behaves, decided here and carried out by a backend as given. Each rule is
// one the window's settings fix; a backend that cannot carry one out says so when it starts.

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
};

}  // namespace pendalo::host
