#pragma once
// What the portable start-up asks of the operating system. Each host/platform/<os>/ answers it;
// nothing in host/src calls the system itself.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pendalo/host/handover.hpp"
#include "pendalo/host/instance_claim.hpp"
#include "pendalo/host/profile.hpp"
#include "pendalo/host/result.hpp"
#include "pendalo/host/wake_handle.hpp"

namespace pendalo::host::platform {

// The program's arguments, its path first, in UTF-8 whatever the system's own encoding.
std::vector<std::string> arguments(int argc, char** argv);

// For an export when no display can be opened: runs it in the headless view's own program in
// this process's place, or gives the status when that could not start; nothing when this process
// is to go on (not an export, a display to open, or no headless program).
std::optional<int> export_without_display(const std::vector<std::string>& args);

// The process's working directory, handed over to a running instance; empty when unreadable.
std::string working_directory();

// The launcher's token that lets the running instance's window come forward; empty when the
// launch had none or the system needs none.
std::string activation_token();

// Where the web view keeps the page's storage for the user running the program.
Result<ProfileDirs> profile_folders();

// True when standard error is a terminal (a person watching), not a file or a pipe.
bool error_output_is_terminal();

// From now on SIGINT and SIGTERM are noted instead of ending the program where it stands, until
// the event loop takes them over (before it does, an export has its temporary file open). The
// name of the first one noted, or empty; on systems without such signals, always empty.
void note_stop_signals();
std::string_view noted_stop_signal();

// The running instance's end of the hand-over. It holds the single-instance guard, so the next
// launch becomes the running instance once this is gone.
class Inbox {
 public:
  using Clock = std::chrono::steady_clock;
  struct State;  // the system's lock and listener

  explicit Inbox(std::unique_ptr<State> state);
  Inbox(Inbox&&) noexcept;
  Inbox& operator=(Inbox&&) noexcept;
  ~Inbox();

  // What the event loop watches; `receive` is due whenever it is ready.
  WakeHandle wake_handle() const;

  // Every complete hand-over that has come in, each answered. Never blocks.
  std::vector<HandOver> receive(Clock::time_point now);

 private:
  std::unique_ptr<State> state_;
};

struct SingleInstance {
  InstanceRole role;
  std::optional<Inbox> inbox;  // the running instance's, when this launch is it
  std::string reason;          // why the launch runs unguarded, for diagnostics
};

// The single-instance check for the user running the program: become the running instance,
// hand `mine` over to the one that runs, or run unguarded with the reason.
SingleInstance claim_single_instance(const HandOver& mine);

}  // namespace pendalo::host::platform
