/*
 * Chooses the web view's data and cache folders from the XDG variables, with HOME, then the user's
 * home folder, as fallback for a home folder.
 */
#include "pendalo/host/profile.hpp"

#include "pendalo/host/settings.hpp"

namespace pendalo::host {
namespace {

// Only paths starting with '/' count, so relative or empty values are treated as unset.
bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

Result<ProfileDirs> profile_dirs(const char* xdg_data_home, const char* xdg_cache_home,
                                 const char* home, std::string_view user_home) {
  std::string home_dir;
  if (absolute(home)) {
    home_dir = home;
  } else if (!user_home.empty() && user_home.front() == '/') {
    home_dir = user_home;
  }
  // Fails only when the data folder cannot be placed; the cache always finds a place after that.
  if (!absolute(xdg_data_home) && home_dir.empty())
    return Error{"cannot find the home folder for the web-view profile"};

  const std::string leaf = "/" + std::string(settings::application_id) + "/webview";
  ProfileDirs dirs;
  dirs.data =
      (absolute(xdg_data_home) ? std::string(xdg_data_home) : home_dir + "/.local/share") + leaf;
  if (absolute(xdg_cache_home)) {
    dirs.cache = std::string(xdg_cache_home) + leaf;
  } else if (!home_dir.empty()) {
    dirs.cache = home_dir + "/.cache" + leaf;
  } else {
    // Without a cache variable or a home folder, the cache nests inside the data folder.
    dirs.cache = dirs.data + "/cache";
  }
  return dirs;
}

}  // namespace pendalo::host
