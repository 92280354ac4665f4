#include "pendalo/host/app.hpp"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>

#include "pendalo/host/deep_link.hpp"
#include "pendalo/host/failure.hpp"
#include "pendalo/host/focus_policy.hpp"
#include "pendalo/host/instance_guard.hpp"
#include "pendalo/host/origin.hpp"
#include "pendalo/host/profile.hpp"

namespace pendalo::host {
namespace {

// The link a first start was given. It is recorded and nothing else: the page never asks.
std::optional<std::string> currentDeepLink;

std::string workingDirectory() {
  std::string buffer(4096, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  buffer.resize(buffer.find('\0'));
  return buffer;
}

int run(const std::vector<std::string>& args) {
  currentDeepLink = deepLinkFrom(args);

  std::optional<PrimaryInstance> primary;
  auto dir = privateInstanceDir(std::getenv("XDG_RUNTIME_DIR"), ::getuid());
  if (dir) {
    auto claim = claimInstance(dir.value(), HandOver{args, workingDirectory()}, ::getuid());
    if (claim.role == InstanceRole::handedOver) return 0;
    primary = std::move(claim.primary);
  }

  auto profile =
      profileDirs(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
  if (!profile) return reportFailure(profile.error(), std::cerr);

  LaunchSpec launch{settings::mainWindow, settings::applicationId, origin::scheme,
                    origin::startUrl,     profile.value().data,    profile.value().cache};
  BackendHooks hooks;
  hooks.serve = [](std::string_view uri) { return getAsset(origin::pathOf(uri)); };
  hooks.allowNavigation = [](std::string_view uri) { return origin::contains(uri); };
  if (primary) {
    hooks.wakeFd = primary->listener.readyFd();
    hooks.onWake = [&primary](const WindowOps* mainWindow) {
      // The arguments and directory of a second launch are not used: it only asks for the window.
      for (std::size_t n = primary->listener.service(HandOverListener::Clock::now()).size(); n > 0;
           --n)
        answerHandOver(mainWindow);
    };
  }

  auto status = runWindow(launch, hooks);
  if (!status) return reportFailure(status.error(), std::cerr);
  return 0;
}

}  // namespace

int runApp(const std::vector<std::string>& args) {
  try {
    return run(args);
  } catch (const std::exception& error) {
    return reportFailure(Error{error.what()}, std::cerr);
  } catch (...) {
    return reportFailure(Error{"unknown failure"}, std::cerr);
  }
}

}  // namespace pendalo::host
