#include "pendalo/host/app.hpp"

#include <exception>
#include <iostream>
#include <optional>

#include "pendalo/host/command_line.hpp"
#include "pendalo/host/deep_link.hpp"
#include "pendalo/host/export_session.hpp"
#include "pendalo/host/failure.hpp"
#include "pendalo/host/focus_policy.hpp"
#include "pendalo/host/origin.hpp"
#include "pendalo/host/page_console.hpp"
#include "pendalo/host/platform.hpp"

namespace pendalo::host {
namespace {

// The link a first start was given. It is recorded and nothing else: the page never asks.
std::optional<std::string> current_deep_link;

// Renders the scheme file in an unseen view and writes what the page posts. No hand-over: a
// running window is left alone, and this view keeps no storage of its own.
int run_export(const ExportJob& job) {
  auto refuse = [](const Error& error) {
    std::cerr << "pendalo: " << error.message << '\n';
    return 1;
  };
  auto scheme = read_scheme_file(job.from);
  if (!scheme) return refuse(scheme.error());
  auto format = sound_format(job.out, job.sample_rate, job.bits, 2);
  if (!format) return refuse(format.error());
  auto writer = SoundFileWriter::open(job.out, format.value());
  if (!writer) return refuse(writer.error());
  ExportSession session(std::move(writer.value()), ExportSession::Clock::now());

  LaunchSpec launch = launch_spec("", "");
  launch.shown = false;
  launch.page_script = export_job_script(job, scheme.value());
  launch.message_channel = export_channel;
  BackendHooks hooks;
  hooks.serve = [](std::string_view uri) { return answer_request(uri, embedded_assets()); };
  hooks.allow_navigation = [](std::string_view uri) { return origin::contains(uri); };
  hooks.page_message = [&session](std::string_view kind, std::string_view text) {
    return session.receive(kind, text, ExportSession::Clock::now());
  };
  hooks.heartbeat = [&session] { return session.check(ExportSession::Clock::now()); };
  auto status = run_window(launch, hooks);
  if (!status) session.fail(status.error().message);
  session.fail("the export ended before the track was complete");
  if (!session.result()) return refuse(session.result().error());
  return 0;
}

int run(const std::vector<std::string>& args) {
  auto command = parse_command_line(args);
  if (!command) {
    std::cerr << "pendalo: " << command.error().message << " (see pendalo --help)\n";
    return 2;
  }
  if (command.value().kind == CommandKind::help) {
    std::cout << help_text() << std::flush;
    return 0;
  }
  if (command.value().kind == CommandKind::export_file) return run_export(command.value().job);
  current_deep_link = command.value().deep_link;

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
