#pragma once
// The page's origin. Web Storage is keyed by it, so it must stay the same from release to
// release or the page no longer finds what it stored.
#include <string_view>

namespace pendalo::host::origin {

inline constexpr std::string_view scheme = "pendalo";
inline constexpr std::string_view host = "app";
inline constexpr std::string_view start_url = "pendalo://app/index.html";

// True when `uri` lies on the page's origin: the only place the view may navigate to.
bool contains(std::string_view uri);

// The path, query and fragment of a URI on any authority ("/" when it has none).
std::string_view path_of(std::string_view uri);

}  // namespace pendalo::host::origin
