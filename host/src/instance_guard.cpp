/*
 * Keeps one running instance per user on Linux. claim_instance takes an exclusive flock on a file
 * in a private per-user folder; on success it listens on a Unix socket beside that file. If
 * another process holds the lock, the launch instead connects to that socket and sends its
 * arguments as a hand-over frame. The primary polls its HandOverListener through service, which
 * drops stalled peers, accepts same-user connections and returns each complete frame decoded. A
 * failure at any step yields an unguarded claim that carries its reason.
 */
#include "pendalo/host/instance_guard.hpp"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "pendalo/host/settings.hpp"

namespace pendalo::host {
namespace {

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// EEXIST from mkdir is tolerated. lstat, unlike stat, reports a symlink at the path as a link,
// which the check below refuses.
Result<std::string> ensure_private_dir(const std::string& path, uid_t uid) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return Error{system_error("cannot create " + path)};
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return Error{system_error("cannot inspect " + path)};
  // Someone else's folder, or a link to one, could let another user answer our hand-over.
  if (!S_ISDIR(info.st_mode) || info.st_uid != uid)
    return Error{path + " is not a folder of this user"};
  // Any group or other permission bit, as in mode 0755, is refused.
  if ((info.st_mode & 077) != 0) return Error{path + " is open to other users"};
  return path;
}

Result<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, hence the >=; the memcpy copies that NUL too.
  if (path.size() >= sizeof(address.sun_path)) return Error{"socket path too long: " + path};
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// A failed credentials query counts as another user.
bool peer_is_user(int fd, uid_t uid) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
         credentials.uid == uid;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // With MSG_NOSIGNAL, a closed peer yields an error instead of SIGPIPE ending the process; a
    // partial send loops on the rest.
    auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    // A zero result, or an error other than EINTR, ends the send; the 2 s send timeout set in
    // connect_to_running surfaces here as an error.
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// The running instance takes its lock a moment before it listens; a launch arriving in that
// moment retries briefly instead of opening a second window.
Result<Fd> connect_to_running(const sockaddr_un& address) {
  for (int attempt = 0;; ++attempt) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return Error{system_error("cannot create a socket")};
    // Bounds both the connect (a running instance whose queue is full) and the send.
    timeval timeout{2, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
      return fd;
    // ENOENT (no socket file yet) and ECONNREFUSED (nobody listening) are retried: 11 attempts 25
    // ms apart, about a quarter second in all.
    bool not_yet = errno == ENOENT || errno == ECONNREFUSED;
    if (!not_yet || attempt == 10) return Error{system_error("cannot reach the running instance")};
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

InstanceClaim unguarded(std::string reason) {
  return {InstanceRole::unguarded, std::nullopt, std::move(reason)};
}

InstanceClaim hand_over(const sockaddr_un& address, const HandOver& mine, uid_t uid) {
  auto connection = connect_to_running(address);
  if (!connection) return unguarded(connection.error().message);
  int fd = connection.value().get();
  // Checked before any bytes go out, so arguments never reach a socket that another user bound.
  if (!peer_is_user(fd, uid)) return unguarded("the instance socket belongs to another user");
  auto frame = encode_hand_over(mine);
  // The running instance ignores the arguments, so a list too long to send still hands over
  // as the program path alone rather than opening a second window.
  if (!frame)
    frame = encode_hand_over({{mine.args.empty() ? std::string() : mine.args.front()}, {}});
  // Even the one-argument frame fails when the program path alone exceeds the limit.
  if (!frame) return unguarded(frame.error().message);
  if (!send_all(fd, frame.value()))
    return unguarded(system_error("cannot hand over to the running instance"));
  ::shutdown(fd, SHUT_WR);
  // Once the write side is shut down, the peer sees the stream end; no reply is read, and the Fd
  // closes the connection on return.
  return {InstanceRole::handed_over, std::nullopt, {}};
}

}  // namespace

// The held descriptor is closed before other's is taken; self-assignment is skipped so the
// descriptor is not closed under itself.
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

// After release this Fd no longer closes the descriptor; the caller owns it.
int Fd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

// The runtime folder is used only when it is an absolute path; otherwise, or when it fails,
// /tmp/<folder>-<uid> is tried. If both fail, the error carries both reasons joined by "; ".
Result<std::string> private_instance_dir(const char* xdg_runtime_dir, uid_t uid) {
  std::string reason;
  if (xdg_runtime_dir != nullptr && xdg_runtime_dir[0] == '/') {
    auto dir = ensure_private_dir(
        std::string(xdg_runtime_dir) + "/" + std::string(settings::instance_folder), uid);
    if (dir) return dir;
    reason = dir.error().message + "; ";
  }
  auto fallback = ensure_private_dir(
      "/tmp/" + std::string(settings::instance_folder) + "-" + std::to_string(uid), uid);
  if (!fallback) return Error{reason + fallback.error().message};
  return fallback;
}

// Registers the listening socket for readability, so a waiting connection shows up when the poller
// is drained.
HandOverListener::HandOverListener(Fd listen_socket, uid_t owner)
    : listen_(std::move(listen_socket)), poller_(::epoll_create1(EPOLL_CLOEXEC)), owner_(owner) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = listen_.get();
  ::epoll_ctl(poller_.get(), EPOLL_CTL_ADD, listen_.get(), &event);
}

// The descriptor is removed from epoll before the erase, because erasing destroys the Fd and
// closes it.
void HandOverListener::drop(std::size_t index) {
  ::epoll_ctl(poller_.get(), EPOLL_CTL_DEL, connections_[index].fd.get(), nullptr);
  connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
}

void HandOverListener::accept_waiting(Clock::time_point now) {
  for (;;) {
    Fd peer(::accept4(listen_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!peer) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: none left; anything else: try again on the next wake
    }
    // A peer of another user, or one past max_pending open connections, is closed at once when the
    // local Fd ends with this iteration.
    if (!peer_is_user(peer.get(), owner_) || connections_.size() >= max_pending) continue;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = peer.get();
    if (::epoll_ctl(poller_.get(), EPOLL_CTL_ADD, peer.get(), &event) != 0) continue;
    // opened holds the accept time that service compares against patience.
    connections_.push_back({std::move(peer), {}, now});
  }
}

std::vector<HandOver> HandOverListener::service(Clock::time_point now) {
  // Empties the ready list; the connections are read below whatever it says.
  epoll_event events[max_pending + 1];
  ::epoll_wait(poller_.get(), events, static_cast<int>(max_pending + 1), 0);

  // Stalled peers go first, so that they cannot keep a real hand-over from being accepted.
  for (std::size_t i = connections_.size(); i-- > 0;) {
    // A connection still open after patience is dropped, whatever it has received.
    if (now - connections_[i].opened > patience) drop(i);
  }
  accept_waiting(now);

  std::vector<HandOver> received;
  // Walking from the back lets drop erase by index without shifting entries still to visit.
  for (std::size_t i = connections_.size(); i-- > 0;) {
    auto& connection = connections_[i];
    bool finished = false;
    for (;;) {
      char buffer[4096];
      auto count = ::recv(connection.fd.get(), buffer, sizeof(buffer), MSG_DONTWAIT);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) {
        // EAGAIN only means no more data for now: the partial frame stays buffered for the next
        // call. Any other error ends the connection.
        finished = errno != EAGAIN && errno != EWOULDBLOCK;
        break;
      }
      if (count == 0) {
        finished = true;  // the peer closed before a complete frame: truncated
        break;
      }
      connection.received.append(buffer, static_cast<std::size_t>(count));
      // Progress is rechecked after every read, so a wrong magic or an oversize length ends the
      // connection before more is buffered.
      auto progress = frame_progress(connection.received);
      if (progress == FrameProgress::invalid) {
        finished = true;
        break;
      }
      if (progress == FrameProgress::complete) {
        // A complete frame that fails to decode is dropped without a message.
        if (auto message = decode_hand_over(connection.received))
          received.push_back(std::move(message).value());
        finished = true;
        break;
      }
    }
    if (finished) drop(i);
  }
  return received;
}

// Lock and socket both live in dir: the lock decides the role, and the socket only carries
// hand-overs.
InstanceClaim claim_instance(const std::string& dir, const HandOver& mine, uid_t uid) {
  auto address = socket_address(dir + "/instance.sock");
  if (!address) return unguarded(address.error().message);

  std::string lock_path = dir + "/instance.lock";
  // O_NOFOLLOW refuses a symlink at the lock path; the file is created with mode 0600 when absent.
  Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return unguarded(system_error("cannot open " + lock_path));
  // With LOCK_NB a held lock fails at once; EWOULDBLOCK is the only error taken to mean another
  // instance is running.
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return unguarded(system_error("cannot lock " + lock_path));
    return hand_over(address.value(), mine, uid);
  }

  // The lock is ours, so a socket file still here was left by an instance that crashed.
  ::unlink(address.value().sun_path);
  // The listener is non-blocking so that accept_waiting can loop until EAGAIN.
  Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener) return unguarded(system_error("cannot create a socket"));
  // The backlog is max_pending, the same bound the listener keeps on its open connections.
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address.value()),
             sizeof(sockaddr_un)) != 0 ||
      ::listen(listener.get(), static_cast<int>(HandOverListener::max_pending)) != 0)
    return unguarded(system_error("cannot listen on " + std::string(address.value().sun_path)));
  // The lock Fd moves into the primary, and the flock lasts as long as that descriptor stays open.
  return {InstanceRole::primary,
          PrimaryInstance{std::move(lock), HandOverListener(std::move(listener), uid)},
          {}};
}

}  // namespace pendalo::host
