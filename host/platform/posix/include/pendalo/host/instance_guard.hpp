#pragma once
// One running instance per user: the first launch holds an flock on a lock file and listens on
// a Unix socket beside it; a later launch finds the lock taken, connects and hands its
// arguments over. Runs before any display is opened, so a hand-over needs no display.
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pendalo/host/hand_over_pacing.hpp"
#include "pendalo/host/handover.hpp"
#include "pendalo/host/instance_claim.hpp"
#include "pendalo/host/result.hpp"

namespace pendalo::host {

// Owns a file descriptor; closes it once.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  int get() const { return fd_; }
  int release();
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The private per-user folder for the lock and socket: `instance_folder` under
// $XDG_RUNTIME_DIR when that is usable, otherwise <fallback_root>/pendalo-<uid> (the program
// passes /tmp). Created 0700; refused when it is not a real folder owned by `uid` and closed to
// others. The error says why each place was refused.
Result<std::string> private_instance_dir(const char* xdg_runtime_dir,
                                         const std::string& fallback_root, uid_t uid);

// The system calls the listener makes, handed in so that a test can make any one of them fail.
struct ListenerCalls {
  int (*epoll_create1)(int flags);
  int (*timerfd_create)(int clock, int flags);
  int (*epoll_ctl)(int poller, int operation, int fd, epoll_event* event);
  int (*timerfd_settime)(int timer, int flags, const itimerspec* when, itimerspec* old);
  int (*accept4)(int socket, sockaddr* address, socklen_t* length, int flags);
  ssize_t (*send)(int socket, const void* bytes, std::size_t count, int flags);

  // The system's own.
  static const ListenerCalls& system();
};

// Receives hand-overs in the running instance without ever blocking its thread. The event
// loop watches `ready_fd()` and calls `service` when it becomes readable.
class HandOverListener {
 public:
  using Clock = std::chrono::steady_clock;
  // Out of descriptors, accepting stops for a while (see hand_over_pacing.hpp), so the
  // still-readable listening socket cannot keep the event loop spinning.
  static constexpr std::size_t max_pending = hand_over_pacing::max_pending;
  static constexpr std::chrono::milliseconds patience = hand_over_pacing::patience;
  static constexpr std::chrono::milliseconds first_backoff = hand_over_pacing::first_backoff;
  static constexpr std::chrono::milliseconds max_backoff = hand_over_pacing::max_backoff;

  // Listens on `listen_socket` (bound, listening and non-blocking) for peers of `owner`. Fails,
  // saying which call failed and why, when the system will not give it what it watches with.
  // `calls` must outlive the listener.
  static Result<HandOverListener> open(Fd listen_socket, uid_t owner,
                                       const ListenerCalls& calls = ListenerCalls::system());

  HandOverListener(HandOverListener&&) noexcept = default;
  HandOverListener& operator=(HandOverListener&&) noexcept = default;
  ~HandOverListener() = default;

  int ready_fd() const { return poller_.get(); }

  // Accepts waiting peers of the owner's uid, reads what they sent, answers and returns every
  // complete hand-over whose answer went out: a launch that did not get it opens its own window.
  // Truncated, malformed, oversized, foreign or stalled connections are dropped unanswered.
  std::vector<HandOver> service(Clock::time_point now);

  std::size_t pending() const { return connections_.size(); }
  bool accepting() const { return accepting_; }

 private:
  struct Connection {
    Fd fd;
    std::string received;
    Clock::time_point opened;
  };
  HandOverListener(Fd listen_socket, Fd poller, Fd timer, uid_t owner, const ListenerCalls& calls);
  bool watch(int fd);
  bool wake_after(std::chrono::nanoseconds delay);
  void accept_waiting(Clock::time_point now);
  void pause_accepting(Clock::time_point now);
  void resume_accepting_when_due(Clock::time_point now);
  void drop(std::size_t index);

  const ListenerCalls* calls_;
  Fd listen_;
  Fd poller_;
  Fd timer_;  // readable when a pause in accepting is over
  uid_t owner_;
  std::vector<Connection> connections_;
  bool accepting_ = true;
  std::chrono::milliseconds backoff_{0};
  Clock::time_point resume_at_{};
};

// A second launch's wait for the running instance's answer byte on `fd`, at most `wait`: true
// once it came, counting one that arrives at the deadline.
bool hand_over_answered(int fd, std::chrono::milliseconds wait);

struct PrimaryInstance {
  Fd lock;
  HandOverListener listener;
};

struct InstanceClaim {
  InstanceRole role;
  std::optional<PrimaryInstance> primary;
  std::string reason;  // why the claim is unguarded, for diagnostics
};

// A listener that cannot be set up makes the claim unguarded, with the reason.
InstanceClaim claim_instance(const std::string& dir, const HandOver& mine, uid_t uid,
                             const ClaimPatience& patience = {},
                             const ListenerCalls& calls = ListenerCalls::system());

// The program's claim: the instance folder under $XDG_RUNTIME_DIR (or /tmp), for the user
// running it. A folder that cannot be used makes the claim unguarded, with the reason.
InstanceClaim claim_for_current_user(const HandOver& mine);

}  // namespace pendalo::host
