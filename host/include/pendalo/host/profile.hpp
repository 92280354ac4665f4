#pragma once
// Where the web view keeps the page's storage. It must stay the same from release to release.
#include <string>
#include <string_view>

#include "pendalo/host/result.hpp"

namespace pendalo::host {

struct ProfileDirs {
  std::string data;   // $XDG_DATA_HOME/<application id>/webview, default ~/.local/share/...
  std::string cache;  // $XDG_CACHE_HOME/<application id>/webview, default ~/.cache/...
};

// Environment values as given (null when unset); relative XDG values are ignored, as the
// base-directory rules require. `user_home` (from the user database) stands in for HOME when
// that is unset.
Result<ProfileDirs> profile_dirs(const char* xdg_data_home, const char* xdg_cache_home,
                                 const char* home, std::string_view user_home = {});

}  // namespace pendalo::host
