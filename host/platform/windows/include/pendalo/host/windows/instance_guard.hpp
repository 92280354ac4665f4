#pragma once
// One running instance per user on Windows: the first launch holds a lock file open without
// sharing and serves a named pipe that admits only its user; a later launch finds the file
// taken, connects and hands its arguments over in the same frames as on POSIX, and waits for
// the answer byte. Runs before any window is made, so a hand-over needs none.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pendalo/host/hand_over_pacing.hpp"
#include "pendalo/host/handover.hpp"
#include "pendalo/host/instance_claim.hpp"
#include "pendalo/host/result.hpp"
#include "pendalo/host/windows/handle.hpp"
#include "pendalo/host/windows/user_identity.hpp"

namespace pendalo::host::windows {

// \\.\pipe\<application id>-<user SID>. Pipe names are one namespace for the whole machine, so
// the SID keeps users apart; one user's sessions share the instance as they share the profile.
std::string pipe_name_for(const std::string& user_sid);

// The system calls of the listener that can fail on their own, handed in so that a test can make
// any one of them fail.
struct ListenerCalls {
  HANDLE(*create_named_pipe)
  (LPCWSTR name, DWORD open_mode, DWORD pipe_mode, DWORD instances, DWORD out_size, DWORD in_size,
   DWORD timeout, LPSECURITY_ATTRIBUTES security);
  BOOL (*connect_named_pipe)(HANDLE pipe, LPOVERLAPPED io);
  BOOL(*create_timer_queue_timer)
  (PHANDLE timer, HANDLE queue, WAITORTIMERCALLBACK callback, PVOID parameter, DWORD due,
   DWORD period, ULONG flags);

  // The system's own.
  static const ListenerCalls& system();
};

// Receives hand-overs in the running instance without ever blocking its thread. Every pipe call
// is overlapped and signals one event; the event loop waits on `ready_event()` and calls
// `service` when it is set.
class HandOverListener {
 public:
  using Clock = std::chrono::steady_clock;
  // When the system refuses a new pipe instance, listening stops for a while (see
  // hand_over_pacing.hpp); a timer sets the event when it is time to try again.
  static constexpr std::size_t max_pending = hand_over_pacing::max_pending;
  static constexpr std::chrono::milliseconds patience = hand_over_pacing::patience;
  static constexpr std::chrono::milliseconds first_backoff = hand_over_pacing::first_backoff;
  static constexpr std::chrono::milliseconds max_backoff = hand_over_pacing::max_backoff;

  // Serves `pipe_name` for `owner` alone. Fails when the name is served already: on Windows the
  // first server of a name also decides who may serve it, so a pipe made first by someone else
  // is refused rather than shared.
  // `calls` must outlive the listener.
  static Result<HandOverListener> open(const std::string& pipe_name, const UserSid& owner,
                                       const ListenerCalls& calls = ListenerCalls::system());

  HandOverListener(HandOverListener&&) noexcept;
  HandOverListener& operator=(HandOverListener&&) noexcept;
  ~HandOverListener();

  HANDLE ready_event() const;

  // Takes connections of the owner's processes, reads what they sent, answers and returns every
  // complete hand-over. Truncated, malformed, oversized, foreign or stalled connections are
  // dropped unanswered.
  std::vector<HandOver> service(Clock::time_point now);

  std::size_t pending() const;

  struct State;

 private:
  explicit HandOverListener(std::unique_ptr<State> state);
  // The system holds pointers into the state while calls are in flight, so it never moves.
  std::unique_ptr<State> state_;
};

struct PrimaryInstance {
  Handle lock;
  HandOverListener listener;
};

struct InstanceClaim {
  InstanceRole role;
  std::optional<PrimaryInstance> primary;
  std::string reason;  // why the claim is unguarded, for diagnostics
};

// Claims with the lock file <dir>\instance.lock and the pipe `pipe_name`.
InstanceClaim claim_instance(const std::string& dir, const std::string& pipe_name,
                             const HandOver& mine, const ClaimPatience& patience = {},
                             const ListenerCalls& calls = ListenerCalls::system());

// Waits up to `wait` (through `wait_for`, the system's WaitForSingleObject unless a test hands in
// another) for an overlapped call on `pipe` that `started` (or left pending), and gives whether
// it succeeded, with what it moved in `transferred`. A call that completes as its wait runs out
// counts: a launch must not drop an answer that came at its deadline, or the running instance
// acts on the hand-over while the launch opens a window too.
using WaitCall = DWORD (*)(HANDLE object, DWORD milliseconds);
bool overlapped_finished_within(HANDLE pipe, OVERLAPPED& io, bool started,
                                std::chrono::milliseconds wait, DWORD& transferred,
                                WaitCall wait_for = nullptr);

// The program's claim: the lock in <LocalAppData>\<application id>, the pipe named after the
// user. A folder that cannot be made makes the claim unguarded, with the reason.
InstanceClaim claim_for_current_user(const HandOver& mine);

}  // namespace pendalo::host::windows
