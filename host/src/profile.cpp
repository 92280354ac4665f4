#include "pendalo/host/profile.hpp"

#include <pwd.h>
#include <unistd.h>

#include "pendalo/host/settings.hpp"

namespace pendalo::host {
namespace {

bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

Result<ProfileDirs> profileDirs(const char* xdgDataHome, const char* xdgCacheHome,
                                const char* home) {
  std::string homeDir;
  if (absolute(home)) {
    homeDir = home;
  } else if (const passwd* entry = ::getpwuid(::getuid());
             entry != nullptr && absolute(entry->pw_dir)) {
    homeDir = entry->pw_dir;
  }
  if (!absolute(xdgDataHome) && homeDir.empty())
    return Error{"cannot find the home folder for the web-view profile"};

  const std::string leaf = "/" + std::string(settings::applicationId) + "/webview";
  ProfileDirs dirs;
  dirs.data = (absolute(xdgDataHome) ? std::string(xdgDataHome) : homeDir + "/.local/share") + leaf;
  if (absolute(xdgCacheHome)) {
    dirs.cache = std::string(xdgCacheHome) + leaf;
  } else if (!homeDir.empty()) {
    dirs.cache = homeDir + "/.cache" + leaf;
  } else {
    dirs.cache = dirs.data + "/cache";
  }
  return dirs;
}

}  // namespace pendalo::host
