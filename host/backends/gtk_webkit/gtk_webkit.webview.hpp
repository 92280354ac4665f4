#pragma once
#include <webkit2/webkit2.h>

#include <string>

#include "pendalo/host/backend.hpp"

namespace pendalo::host::gtk_webkit {

// Why the event loop stopped early, when it did.
struct RunState {
  std::string failure;
  const LaunchSpec* launch = nullptr;
  const BackendHooks* hooks = nullptr;
};

// The text of a string property of a message the page posted; empty for anything else.
std::string property_text(JSCValue* object, const char* name);

// A web view with a persistent profile whose origin's scheme is answered by `hooks.serve`,
// that navigates only where `hooks.allow_navigation` lets it and behaves as `launch.view`
// says (zoom, context menu, drops, new windows, autoplay, scripts, inspector).
WebKitWebView* create_web_view(const LaunchSpec& launch, const BackendHooks& hooks,
                               RunState& state);

}  // namespace pendalo::host::gtk_webkit
