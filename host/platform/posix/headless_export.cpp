// An export with no display hands itself to the headless program (export_view.hpp).
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "pendalo/host/export_view.hpp"
#include "pendalo/host/platform.hpp"

namespace pendalo::host::platform {
namespace {

std::string own_path() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  return path;
}

}  // namespace

std::optional<int> export_without_display(const std::vector<std::string>& args) {
  if (!export_needs_headless_view(args, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")))
    return std::nullopt;
  for (const auto& path : headless_export_paths(own_path(), PENDALO_HEADLESS_FROM_BIN)) {
    if (::access(path.c_str(), X_OK) != 0) continue;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (std::size_t i = 1; i < args.size(); ++i)
      argv.push_back(const_cast<char*>(args[i].c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    std::cerr << "pendalo: cannot start " << path << " for an export without a display\n";
    return 1;
  }
  // Not installed: the window's engine says why it cannot render without a display.
  return std::nullopt;
}

}  // namespace pendalo::host::platform
