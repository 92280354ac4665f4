#include "pendalo/host/app.hpp"

#include <exception>
#include <iostream>
#include <optional>

#include "pendalo/host/atomic_file.hpp"
#include "pendalo/host/command_line.hpp"
#include "pendalo/host/deep_link.hpp"
#include "pendalo/host/export_progress.hpp"
#include "pendalo/host/export_session.hpp"
#include "pendalo/host/failure.hpp"
#include "pendalo/host/file_access.hpp"
#include "pendalo/host/file_dialog.hpp"
#include "pendalo/host/file_name.hpp"
#include "pendalo/host/focus_policy.hpp"
#include "pendalo/host/instance_claim.hpp"
#include "pendalo/host/origin.hpp"
#include "pendalo/host/page_console.hpp"
#include "pendalo/host/page_export.hpp"
#include "pendalo/host/page_files.hpp"
#include "pendalo/host/platform.hpp"
#include "pendalo/host/settings.hpp"

namespace pendalo::host {
namespace {

// The link a first start was given. It is recorded and nothing else: the page never asks.
std::optional<std::string> current_deep_link;

// Scheme files the program was given and the page has not asked for yet. Bounded, so launches
// in a loop cannot grow it without end.
constexpr std::size_t max_waiting_files = 64;

void keep_files(std::vector<std::string>& waiting, std::vector<std::string> paths) {
  for (auto& path : paths) {
    if (waiting.size() < max_waiting_files) waiting.push_back(std::move(path));
  }
}

void give_page_files(BackendHooks& hooks, std::vector<std::string>& waiting,
                     PageExport& exporting) {
  hooks.export_begin = [&exporting](const std::string& path, std::string_view format,
                                    std::string_view rate) {
    return exporting.begin(path, format, rate, PageExport::Clock::now());
  };
  hooks.export_step = [&exporting](std::string_view step, std::string_view data) {
    if (step == "chunk") return exporting.chunk(data, PageExport::Clock::now());
    if (step == "done") return exporting.done(PageExport::Clock::now());
    return exporting.cancel();
  };
  hooks.save_file = [](const std::string& chosen, std::string_view text) {
    // A scheme is always NAME.pendalo: the desktop's type and the program's own rules go by it.
    // The journal's table is NAME.csv, as the backend completed it for its dialog.
    std::string path = with_extension(chosen, text_save_extension(chosen));
    auto error = replace_file(path, text);
    return error ? save_failed_answer(*error) : saved_answer(path);
  };
  hooks.open_file = [](const std::string& path) {
    return opened_answer(platform::read_file(path, max_page_file_bytes));
  };
  hooks.pending_files = [&waiting] {
    std::vector<FileRead> files;
    for (const auto& path : waiting)
      files.push_back(platform::read_file(path, max_page_file_bytes));
    waiting.clear();
    return pending_answer(files);
  };
}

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
  // A stop asked for while the engine starts is noted, and heard at the loop's first beat.
  platform::note_stop_signals();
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
  // A person at a terminal sees how far it has come; a script reading standard error does not.
  bool show_progress = platform::error_output_is_terminal();
  bool progress_shown = false;
  auto started = ExportSession::Clock::now();
  hooks.heartbeat = [&session, &show_progress, &progress_shown, started] {
    auto now = ExportSession::Clock::now();
    if (auto early = platform::noted_stop_signal(); !early.empty())
      session.fail("stopped by " + std::string(early) + "; no file was written");
    bool over = session.check(now);
    if (show_progress && !over && session.total_frames() > 0) {
      std::chrono::duration<double> elapsed = now - started;
      std::cerr << progress_line(session.frames_written(), session.total_frames(), elapsed.count())
                << std::flush;
      progress_shown = true;
    }
    return over;
  };
  hooks.interrupted = [&session](std::string_view signal_name) {
    session.fail("stopped by " + std::string(signal_name) + "; no file was written");
  };
  auto status = run_window(launch, hooks);
  if (progress_shown) std::cerr << progress_cleared() << std::flush;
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
  if (command.value().kind == CommandKind::version) {
    std::cout << "pendalo " << settings::version << std::endl;
    return 0;
  }
  if (command.value().kind == CommandKind::export_file) return run_export(command.value().job);
  current_deep_link = command.value().deep_link;

  std::string cwd = platform::working_directory();
  HandOver mine{hand_over_arguments(args, cwd), cwd, platform::activation_token()};
  auto instance = platform::claim_single_instance(mine);
  if (instance.role == InstanceRole::handed_over) {
    auto left_out = mine.args.size() - fitting_hand_over(mine).args.size();
    if (left_out > 0)
      std::cerr << "pendalo: " << left_out
                << " arguments were too long to hand to the running window and were not opened\n";
    return 0;
  }
  if (instance.role == InstanceRole::unguarded)
    std::cerr << unguarded_notice(instance.reason) << '\n';
  std::optional<platform::Inbox> inbox = std::move(instance.inbox);

  auto profile = platform::profile_folders();
  if (!profile) return report_failure(profile.error(), std::cerr);

  LaunchSpec launch = launch_spec(profile.value().data, profile.value().cache);
  std::vector<std::string> waiting_files;
  keep_files(waiting_files, scheme_file_paths(args, cwd));
  BackendHooks hooks;
  // Lives until the window has closed: an export cut short by the closing is dropped then, and
  // its temporary file with it.
  PageExport exporting;
  give_page_files(hooks, waiting_files, exporting);
  hooks.serve = [](std::string_view uri) { return answer_request(uri, embedded_assets()); };
  hooks.allow_navigation = [](std::string_view uri) { return origin::contains(uri); };
  hooks.page_console = [](std::string_view level, std::string_view text) {
    std::cerr << console_lines(level, text) << std::flush;
  };
  if (inbox) {
    hooks.wake = inbox->wake_handle();
    hooks.on_wake = [&inbox, &waiting_files](const WindowOps* main_window) {
      // A second launch asks for the window, and hands over the scheme files it was given.
      for (const auto& second : inbox->receive(platform::Inbox::Clock::now())) {
        auto paths = scheme_file_paths(second.args, second.cwd);
        bool files = !paths.empty();
        keep_files(waiting_files, std::move(paths));
        answer_hand_over(main_window, second.activation_token);
        if (files && main_window != nullptr && main_window->announce_files)
          main_window->announce_files();
      }
    };
  }

  // Ended from outside (a session's logout, a service manager) the window closes as when the
  // player closes it: an export from the menu removes its temporary file on the way out, and the
  // lock and the socket are left as after any close, for the next start to take over.
  hooks.interrupted = [](std::string_view) {};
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
