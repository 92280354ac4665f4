/*
 * Turns a navigation request into a verdict for the web engine.
 */
#include "pendalo/host/navigation_policy.hpp"

namespace pendalo::host {

NavigationVerdict navigation_verdict(NavigationKind kind, const char* uri, const ViewRules& rules,
                                     const BackendHooks& hooks) {
  // Responses are left to the engine; only requests for a URI are judged here.
  if (kind == NavigationKind::response) return NavigationVerdict::engine_decides;
  if (kind == NavigationKind::new_window && !rules.new_windows) return NavigationVerdict::ignore;
  // A null URI or an unset allow_navigation hook makes the request ignored.
  bool allowed = uri != nullptr && hooks.allow_navigation && hooks.allow_navigation(uri);
  return allowed ? NavigationVerdict::use : NavigationVerdict::ignore;
}

}  // namespace pendalo::host
