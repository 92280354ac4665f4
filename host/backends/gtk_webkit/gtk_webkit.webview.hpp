#pragma once
#include <webkit2/webkit2.h>

#include <exception>
#include <optional>
#include <string>

#include "../webkit/webkit.page_hooks.hpp"
#include "pendalo/host/backend.hpp"

namespace pendalo::host::gtk_webkit {

using webkit::property_text;

// Why the event loop stopped early, when it did.
struct RunState {
  std::string failure;
  const LaunchSpec* launch = nullptr;
  const BackendHooks* hooks = nullptr;
};

// An exception must never unwind into GTK's or WebKit's C code. A callback runs its work
// through `shielded`: a failure ends the event loop, and run_window reports it.
void stop_for_failure(const char* what) noexcept;
std::optional<std::string> take_callback_failure();
template <class Work>
void shielded(Work&& work) noexcept {
  try {
    work();
  } catch (const std::exception& error) {
    stop_for_failure(error.what());
  } catch (...) {
    stop_for_failure("unknown failure");
  }
}

// A web view with a persistent profile whose origin's scheme is answered by `hooks.serve`,
// that navigates only where `hooks.allow_navigation` lets it and behaves as `launch.view`
// says (zoom, context menu, drops, new windows, autoplay, scripts, inspector).
WebKitWebView* create_web_view(const LaunchSpec& launch, const BackendHooks& hooks,
                               RunState& state);

}  // namespace pendalo::host::gtk_webkit
