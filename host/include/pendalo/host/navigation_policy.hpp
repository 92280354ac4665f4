#pragma once
// What a web view is told when it asks to go somewhere, whichever WebKit port asks.
#include <string_view>

#include "pendalo/host/backend.hpp"

namespace pendalo::host {

enum class NavigationKind { navigation, new_window, response };
enum class NavigationVerdict { engine_decides, use, ignore };

// A response is the engine's to judge; a new window is refused unless the view's rules open
// them; anything else goes only where `hooks.allow_navigation` lets it (a missing URI nowhere).
NavigationVerdict navigation_verdict(NavigationKind kind, const char* uri, const ViewRules& rules,
                                     const BackendHooks& hooks);

}  // namespace pendalo::host
