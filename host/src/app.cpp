#include "pendalo/host/app.hpp"

#include <exception>
#include <iostream>
#include <optional>

#include "pendalo/host/deep_link.hpp"
#include "pendalo/host/failure.hpp"
#include "pendalo/host/focus_policy.hpp"
#include "pendalo/host/origin.hpp"
#include "pendalo/host/page_console.hpp"
#include "pendalo/host/platform.hpp"

namespace pendalo::host {
namespace {

// The link a first start was given. It is recorded and nothing else: the page never asks.
std::optional<std::string> current_deep_link;

int run(const std::vector<std::string>& args) {
  current_deep_link = deep_link_from(args);

  HandOver mine{args, platform::working_directory(), platform::activation_token()};
  auto instance = platform::claim_single_instance(mine);
  if (instance.role == InstanceRole::handed_over) return 0;
  if (instance.role == InstanceRole::unguarded)
    std::cerr << unguarded_notice(instance.reason) << '\n';
  std::optional<platform::Inbox> inbox = std::move(instance.inbox);

  auto profile = platform::profile_folders();
  if (!profile) return report_failure(profile.error(), std::cerr);

  LaunchSpec launch = launch_spec(profile.value().data, profile.value().cache);
  BackendHooks hooks;
  hooks.serve = [](std::string_view uri) { return answer_request(uri, embedded_assets()); };
  hooks.allow_navigation = [](std::string_view uri) { return origin::contains(uri); };
  hooks.page_console = [](std::string_view level, std::string_view text) {
    std::cerr << console_lines(level, text) << std::flush;
  };
  if (inbox) {
    hooks.wake = inbox->wake_handle();
    hooks.on_wake = [&inbox](const WindowOps* main_window) {
      // The arguments and directory of a second launch are not used: it only asks for the window.
      for (const auto& second : inbox->receive(platform::Inbox::Clock::now()))
        answer_hand_over(main_window, second.activation_token);
    };
  }

  auto status = run_window(launch, hooks);
  if (!status) return report_failure(status.error(), std::cerr);
  return 0;
}

}  // namespace

int run_app(const std::vector<std::string>& args) {
  try {
    return run(args);
  } catch (const std::exception& error) {
    return report_failure(Error{error.what()}, std::cerr);
  } catch (...) {
    return report_failure(Error{"unknown failure"}, std::cerr);
  }
}

}  // namespace pendalo::host
