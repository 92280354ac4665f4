#include "pendalo/host/instance_guard.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "pendalo/host/settings.hpp"

namespace pendalo::host {
namespace {

// strerror_r comes in two kinds: the GNU one returns the text, the XSI one fills the buffer.
[[maybe_unused]] const char* error_text(int result, const char* buffer) {
  return result == 0 ? buffer : "unknown error";
}
[[maybe_unused]] const char* error_text(const char* text, const char*) { return text; }

// `error` is errno as the failed call left it, saved before anything else could change it.
// strerror_r, not strerror: the listener may run beside other threads of the window's toolkit.
std::string system_error(const std::string& what, int error) {
  char buffer[256] = {};
  return what + ": " + error_text(::strerror_r(error, buffer, sizeof buffer), buffer);
}

Result<std::string> ensure_private_dir(const std::string& path, uid_t uid) {
  if (::mkdir(path.c_str(), 0700) != 0) {
    int error = errno;
    if (error != EEXIST) return Error{system_error("cannot create " + path, error)};
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    int error = errno;
    return Error{system_error("cannot inspect " + path, error)};
  }
  // Someone else's folder, or a link to one, could let another user answer our hand-over.
  if (!S_ISDIR(info.st_mode) || info.st_uid != uid)
    return Error{path + " is not a folder of this user"};
  if ((info.st_mode & 077) != 0) return Error{path + " is open to other users"};
  return path;
}

Result<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return Error{"socket path too long: " + path};
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

bool peer_is_user(int fd, uid_t uid) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
         credentials.uid == uid;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

InstanceClaim unguarded(std::string reason) {
  return {InstanceRole::unguarded, std::nullopt, std::move(reason)};
}

Fd unix_socket(int flags) { return Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0)); }

}  // namespace

// Waits the whole span: the poll is given the time left rounded up, and a poll that ends
// without an answer before the deadline is asked again. At the deadline one last look, without
// waiting, takes an answer that came just then: dropping it would leave the running instance
// acting on the hand-over while this launch opens a window too.
bool hand_over_answered(int fd, std::chrono::milliseconds wait) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    const bool last_look = now >= deadline;
    auto left = last_look ? std::chrono::milliseconds{0}
                          : std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    pollfd ready{fd, POLLIN, 0};
    int count = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) {
      if (last_look) return false;
      continue;
    }
    char answer = 0;
    auto got = ::recv(fd, &answer, 1, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    return got == 1 && answer == hand_over_answer;
  }
}

namespace {

HandOverAttempt hand_over_once(const sockaddr_un& address, std::string_view frame, uid_t uid,
                               const ClaimPatience& patience) {
  Fd fd = unix_socket(0);
  if (!fd) {
    int error = errno;
    return {Reached::failed, system_error("cannot create a socket", error)};
  }
  // Bounds both the connect (a running instance whose queue is full) and the send.
  timeval timeout{2, 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    int error = errno;
    if (error == ENOENT || error == ECONNREFUSED) return {Reached::not_listening, {}};
    return {Reached::failed, system_error("cannot reach the running instance", error)};
  }
  if (!peer_is_user(fd.get(), uid))
    return {Reached::failed, "the instance socket belongs to another user"};
  if (!send_all(fd.get(), frame)) {
    int error = errno;
    return {Reached::failed, system_error("cannot hand over to the running instance", error)};
  }
  ::shutdown(fd.get(), SHUT_WR);
  if (!hand_over_answered(fd.get(), patience.answer_wait))
    return {Reached::silent, "the running instance did not answer the hand-over"};
  return {Reached::answered, {}};
}

LockAttempt try_lock(const Fd& lock, const std::string& path) {
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) return {Locked::mine, {}};
  int error = errno;
  if (error == EWOULDBLOCK) return {Locked::taken, {}};
  return {Locked::failed, system_error("cannot lock " + path, error)};
}

InstanceClaim become_primary(Fd lock, const sockaddr_un& address, uid_t uid,
                             const ListenerCalls& calls) {
  // The lock is ours, so a socket file still here was left by an instance that ended.
  ::unlink(address.sun_path);
  Fd socket = unix_socket(SOCK_NONBLOCK);
  if (!socket) {
    int error = errno;
    return unguarded(system_error("cannot create a socket", error));
  }
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(sockaddr_un)) != 0 ||
      ::listen(socket.get(), static_cast<int>(HandOverListener::max_pending)) != 0) {
    int error = errno;
    return unguarded(system_error("cannot listen on " + std::string(address.sun_path), error));
  }
  auto listener = HandOverListener::open(std::move(socket), uid, calls);
  if (!listener) return unguarded(listener.error().message);
  return {InstanceRole::primary, PrimaryInstance{std::move(lock), std::move(listener).value()}, {}};
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

int Fd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

Result<std::string> private_instance_dir(const char* xdg_runtime_dir,
                                         const std::string& fallback_root, uid_t uid) {
  std::string reason;
  if (xdg_runtime_dir != nullptr && xdg_runtime_dir[0] == '/') {
    auto dir = ensure_private_dir(
        std::string(xdg_runtime_dir) + "/" + std::string(settings::instance_folder), uid);
    if (dir) return dir;
    reason = dir.error().message + "; ";
  } else {
    reason = "XDG_RUNTIME_DIR is not set; ";
  }
  auto fallback = ensure_private_dir(
      fallback_root + "/" + std::string(settings::instance_folder) + "-" + std::to_string(uid),
      uid);
  if (!fallback) return Error{reason + fallback.error().message};
  return fallback;
}

const ListenerCalls& ListenerCalls::system() {
  static const ListenerCalls calls{::epoll_create1,   ::timerfd_create, ::epoll_ctl,
                                   ::timerfd_settime, ::accept4,        ::send};
  return calls;
}

Result<HandOverListener> HandOverListener::open(Fd listen_socket, uid_t owner,
                                                const ListenerCalls& calls) {
  Fd poller(calls.epoll_create1(EPOLL_CLOEXEC));
  if (!poller) {
    int error = errno;
    return Error{system_error("cannot watch for hand-overs (epoll_create1)", error)};
  }
  Fd timer(calls.timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
  if (!timer) {
    int error = errno;
    return Error{system_error("cannot watch for hand-overs (timerfd_create)", error)};
  }
  HandOverListener listener(std::move(listen_socket), std::move(poller), std::move(timer), owner,
                            calls);
  for (int fd : {listener.listen_.get(), listener.timer_.get()}) {
    if (!listener.watch(fd)) {
      int error = errno;
      return Error{system_error("cannot watch for hand-overs (epoll_ctl)", error)};
    }
  }
  return listener;
}

HandOverListener::HandOverListener(Fd listen_socket, Fd poller, Fd timer, uid_t owner,
                                   const ListenerCalls& calls)
    : calls_(&calls),
      listen_(std::move(listen_socket)),
      poller_(std::move(poller)),
      timer_(std::move(timer)),
      owner_(owner) {}

bool HandOverListener::watch(int fd) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = fd;
  return calls_->epoll_ctl(poller_.get(), EPOLL_CTL_ADD, fd, &event) == 0;
}

bool HandOverListener::wake_after(std::chrono::nanoseconds delay) {
  itimerspec when{};
  // A zero it_value would disarm the timer instead of firing it at once.
  auto ns = std::max<std::int64_t>(delay.count(), 1);
  when.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  when.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  return calls_->timerfd_settime(timer_.get(), 0, &when, nullptr) == 0;
}

void HandOverListener::pause_accepting(Clock::time_point now) {
  auto backoff = hand_over_pacing::next_backoff(backoff_);
  // Without the timer nothing would ever end the pause: listening stays on, and while the
  // refusals last the event loop comes back at once rather than never.
  if (!wake_after(backoff)) return;
  if (calls_->epoll_ctl(poller_.get(), EPOLL_CTL_DEL, listen_.get(), nullptr) != 0) return;
  accepting_ = false;
  backoff_ = backoff;
  resume_at_ = now + backoff_;
}

void HandOverListener::resume_accepting_when_due(Clock::time_point now) {
  std::uint64_t expirations = 0;
  while (::read(timer_.get(), &expirations, sizeof(expirations)) > 0) {
  }
  if (accepting_) return;
  // Woken early: sleep again for the rest, or, with no timer to wake it, resume now.
  if (now < resume_at_ && wake_after(resume_at_ - now)) return;
  if (watch(listen_.get())) {
    accepting_ = true;
    return;
  }
  // Still not watched: try again after a longer pause; should even the timer fail, the next
  // wake for any reason tries again.
  backoff_ = hand_over_pacing::next_backoff(backoff_);
  resume_at_ = now + backoff_;
  wake_after(backoff_);
}

void HandOverListener::drop(std::size_t index) {
  calls_->epoll_ctl(poller_.get(), EPOLL_CTL_DEL, connections_[index].fd.get(), nullptr);
  connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
}

void HandOverListener::accept_waiting(Clock::time_point now) {
  for (;;) {
    Fd peer(calls_->accept4(listen_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!peer) {
      int error = errno;
      if (error == EINTR || error == ECONNABORTED) continue;
      // The peer still waits in the queue, so the socket stays readable: without a pause the
      // event loop would call again at once, for as long as descriptors stay short.
      if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM)
        pause_accepting(now);
      return;  // EAGAIN: none left; anything else: try again on the next wake
    }
    backoff_ = std::chrono::milliseconds{0};
    if (!peer_is_user(peer.get(), owner_) || connections_.size() >= max_pending) continue;
    if (!watch(peer.get())) continue;
    connections_.push_back({std::move(peer), {}, now});
  }
}

std::vector<HandOver> HandOverListener::service(Clock::time_point now) {
  // Empties the ready list; the connections are read below whatever it says.
  epoll_event events[max_pending + 1];
  ::epoll_wait(poller_.get(), events, static_cast<int>(max_pending + 1), 0);

  // Stalled peers go first, so that they cannot keep a real hand-over from being accepted.
  for (std::size_t i = connections_.size(); i-- > 0;) {
    if (now - connections_[i].opened > patience) drop(i);
  }
  resume_accepting_when_due(now);
  if (accepting_) accept_waiting(now);

  std::vector<HandOver> received;
  for (std::size_t i = connections_.size(); i-- > 0;) {
    auto& connection = connections_[i];
    bool finished = false;
    for (;;) {
      char buffer[4096];
      auto count = ::recv(connection.fd.get(), buffer, sizeof(buffer), MSG_DONTWAIT);
      if (count < 0) {
        int error = errno;
        if (error == EINTR) continue;
        finished = error != EAGAIN && error != EWOULDBLOCK;
        break;
      }
      if (count == 0) {
        finished = true;  // the peer closed before a complete frame: truncated
        break;
      }
      connection.received.append(buffer, static_cast<std::size_t>(count));
      auto progress = frame_progress(connection.received);
      if (progress == FrameProgress::invalid) {
        finished = true;
        break;
      }
      if (progress == FrameProgress::complete) {
        auto message = decode_hand_over(connection.received);
        // The launch waits for this byte; without it, it opens a window of its own, so a
        // hand-over whose answer did not go out (the launch gave up and left) is not acted on.
        if (message && calls_->send(connection.fd.get(), &hand_over_answer, 1,
                                    MSG_DONTWAIT | MSG_NOSIGNAL) == 1)
          received.push_back(std::move(message).value());
        finished = true;
        break;
      }
    }
    if (finished) drop(i);
  }
  return received;
}

InstanceClaim claim_instance(const std::string& dir, const HandOver& mine, uid_t uid,
                             const ClaimPatience& patience, const ListenerCalls& calls) {
  auto address = socket_address(dir + "/instance.sock");
  if (!address) return unguarded(address.error().message);
  auto frame = claim_frame(mine);
  if (!frame) return unguarded(frame.error().message);

  std::string lock_path = dir + "/instance.lock";
  Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) {
    int error = errno;
    return unguarded(system_error("cannot open " + lock_path, error));
  }
  ClaimSteps steps{[&] { return try_lock(lock, lock_path); },
                   [&] { return hand_over_once(address.value(), frame.value(), uid, patience); },
                   [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }};
  auto decision = decide_claim(steps, patience);
  switch (decision.role) {
    case InstanceRole::primary:
      return become_primary(std::move(lock), address.value(), uid, calls);
    case InstanceRole::handed_over:
      return {InstanceRole::handed_over, std::nullopt, {}};
    case InstanceRole::unguarded:
      break;
  }
  return unguarded(std::move(decision.reason));
}

InstanceClaim claim_for_current_user(const HandOver& mine) {
  auto dir = private_instance_dir(std::getenv("XDG_RUNTIME_DIR"), "/tmp", ::getuid());
  if (!dir) return unguarded(dir.error().message);
  return claim_instance(dir.value(), mine, ::getuid());
}

}  // namespace pendalo::host
