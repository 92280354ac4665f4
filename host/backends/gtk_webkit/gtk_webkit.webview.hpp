#pragma once
#include <webkit2/webkit2.h>

#include <string>

#include "pendalo/host/backend.hpp"

namespace pendalo::host::gtk_webkit {

// Why the event loop stopped early, when it did.
struct RunState {
  std::string failure;
};

// A web view with a persistent profile whose origin's scheme is answered by `hooks.serve`,
// that navigates only where `hooks.allow_navigation` lets it, plays audio without a gesture,
// keeps its zoom, shows no context menu and takes no drops.
WebKitWebView* create_web_view(const LaunchSpec& launch, const BackendHooks& hooks,
                               RunState& state);

}  // namespace pendalo::host::gtk_webkit
