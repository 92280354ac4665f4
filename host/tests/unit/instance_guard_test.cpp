// Starts real listeners and peers on Unix sockets in temporary folders, and forks peers of
// another user when run as root.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "pendalo/host/instance_guard.hpp"

using namespace pendalo::host;
namespace fs = std::filesystem;

namespace {

constexpr uid_t nobody = 65534;

struct TempDir {
  std::string path;
  explicit TempDir(mode_t mode = 0700) {
    std::string pattern = (fs::temp_directory_path() / "pendalo-test-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    ::chmod(path.c_str(), mode);
  }
  ~TempDir() { fs::remove_all(path); }
};

Fd connect_to(const std::string& socket_path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket_path.c_str());
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return Fd();
  return fd;
}

void send_bytes(const Fd& fd, std::string_view bytes) {
  ASSERT_EQ(::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(bytes.size()));
}

// Services the listener until it yields hand-overs or the deadline passes; `clock_shift` moves
// the listener's idea of now, so stalled peers can be expired without waiting.
std::vector<HandOver> service_until_received(HandOverListener& listener,
                                             std::chrono::milliseconds clock_shift = {}) {
  for (int i = 0; i < 40; ++i) {
    pollfd ready{listener.ready_fd(), POLLIN, 0};
    ::poll(&ready, 1, 50);
    auto got = listener.service(HandOverListener::Clock::now() + clock_shift);
    if (!got.empty()) return got;
  }
  return {};
}

InstanceClaim claim_in(const TempDir& dir, const HandOver& mine = {{"pendalo"}, "/"}) {
  return claim_instance(dir.path, mine, ::getuid());
}

// Runs `body` in a child that has become another user; returns the child's exit status.
template <class Body>
int as_other_user(Body body) {
  pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

}  // namespace

TEST(InstanceDir, IsPrivateAndRefusesFoldersOthersCouldUse) {
  TempDir runtime;
  auto dir = private_instance_dir(runtime.path.c_str(), ::getuid());
  ASSERT_TRUE(dir) << dir.error().message;
  EXPECT_EQ(dir.value(), runtime.path + "/pendalo");
  struct stat info {};
  ASSERT_EQ(::stat(dir.value().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // An open folder, a link, or a file in its place is not used; the /tmp fallback is.
  const std::string fallback = "/tmp/pendalo-" + std::to_string(::getuid());
  TempDir other;
  const std::function<void(const std::string&)> spoilers[] = {
      [](const std::string& p) { ::chmod(p.c_str(), 0755); },
      [&](const std::string& p) {
        fs::remove_all(p);
        fs::create_directory_symlink(other.path, p);
      },
      [](const std::string& p) {
        fs::remove_all(p);
        std::ofstream(p) << "x";
      },
  };
  for (const auto& spoil : spoilers) {
    spoil(runtime.path + "/pendalo");
    auto used = private_instance_dir(runtime.path.c_str(), ::getuid());
    ASSERT_TRUE(used) << used.error().message;
    EXPECT_EQ(used.value(), fallback);
  }
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    auto used = private_instance_dir(ignored, ::getuid());
    ASSERT_TRUE(used);
    EXPECT_EQ(used.value(), fallback);
  }
  // Owned by someone else: refused outright.
  EXPECT_FALSE(private_instance_dir(runtime.path.c_str(), ::getuid() + 1));
}

TEST(InstanceGuard, ASecondLaunchHandsItsArgumentsToTheFirst) {
  TempDir dir;
  auto first = claim_in(dir);
  ASSERT_EQ(first.role, InstanceRole::primary) << first.reason;
  const HandOver mine{{"/usr/bin/pendalo", "pendalo://x", "more"}, "/home/someone"};
  auto second = claim_in(dir, mine);
  EXPECT_EQ(second.role, InstanceRole::handed_over) << second.reason;
  auto received = service_until_received(first.primary->listener);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].args, mine.args);
  EXPECT_EQ(received[0].cwd, mine.cwd);
  EXPECT_EQ(first.primary->listener.pending(), 0u);
}

TEST(InstanceGuard, ALaunchAfterTheFirstEndedBecomesTheFirst) {
  TempDir dir;
  {
    auto first = claim_in(dir);
    ASSERT_EQ(first.role, InstanceRole::primary);
  }
  // The crashed instance's socket file and lock file are still there; no one holds the lock.
  ASSERT_TRUE(fs::exists(dir.path + "/instance.sock"));
  auto next = claim_in(dir);
  EXPECT_EQ(next.role, InstanceRole::primary) << next.reason;
  EXPECT_EQ(claim_in(dir).role, InstanceRole::handed_over);
}

TEST(InstanceGuard, ARunningInstanceThatCannotBeReachedLetsTheLaunchStart) {
  TempDir dir;
  // Holds the lock the way a hung or half-started instance would, with no one listening.
  Fd holder(::open((dir.path + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
  auto no_socket = claim_in(dir);
  EXPECT_EQ(no_socket.role, InstanceRole::unguarded);

  {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (dir.path + "/instance.sock").c_str());
    Fd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
    ASSERT_EQ(::bind(stale.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  }
  auto stale_socket = claim_in(dir);
  EXPECT_EQ(stale_socket.role, InstanceRole::unguarded);
}

TEST(HandOverListener, HostilePeersAreDroppedAndARealHandOverStillArrives) {
  TempDir dir;
  auto first = claim_in(dir);
  ASSERT_EQ(first.role, InstanceRole::primary);
  auto& listener = first.primary->listener;
  const std::string socket_path = dir.path + "/instance.sock";
  const std::string good = encode_hand_over({{"pendalo"}, "/"}).value();

  std::vector<Fd> peers;
  auto peer = [&](std::string_view bytes, bool close) {
    Fd fd = connect_to(socket_path);
    ASSERT_TRUE(fd);
    if (!bytes.empty()) send_bytes(fd, bytes);
    if (close) ::shutdown(fd.get(), SHUT_WR);
    peers.push_back(std::move(fd));
    // Accepting as they come keeps the listen queue from filling, which would block connect().
    listener.service(HandOverListener::Clock::now());
  };
  peer(good.substr(0, good.size() - 3), true);              // truncated, then closed
  peer("GET / HTTP/1.1\r\n\r\n", false);                    // not ours
  peer(std::string("PNDL\xff\xff\xff\x7f", 8), false);      // announces 2 GiB
  peer(good + good, false);                                 // a second frame after the first
  peer(std::string(max_hand_over_bytes + 10, 'P'), false);  // oversized garbage
  for (std::size_t i = 0; i < HandOverListener::max_pending + 2; ++i) peer("", false);  // stalled
  peer(good.substr(0, 5), false);  // stalls halfway

  auto early = service_until_received(listener);
  // Only the frame followed by junk was complete at its first byte past the end; it is refused too.
  EXPECT_TRUE(early.empty());
  EXPECT_LE(listener.pending(), HandOverListener::max_pending);

  // The stalled peers expire, and an honest launch gets through.
  auto late = claim_in(dir);
  EXPECT_EQ(late.role, InstanceRole::handed_over);
  auto received =
      service_until_received(listener, HandOverListener::patience + std::chrono::milliseconds(100));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].args, std::vector<std::string>{"pendalo"});
}

TEST(HandOverListener, RefusesAPeerOfAnotherUser) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to start a peer as another user";
  TempDir dir(0777);
  const std::string socket_path = dir.path + "/instance.sock";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket_path.c_str());
  Fd socket_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  ASSERT_EQ(::bind(socket_fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::chmod(socket_path.c_str(), 0777);
  ASSERT_EQ(::listen(socket_fd.get(), 8), 0);
  HandOverListener listener(std::move(socket_fd), ::getuid());

  const std::string good = encode_hand_over({{"pendalo", "from nobody"}, "/"}).value();
  int status = as_other_user([&] {
    Fd fd = connect_to(socket_path);
    if (!fd) return 1;
    return ::send(fd.get(), good.data(), good.size(), MSG_NOSIGNAL) ==
                   static_cast<ssize_t>(good.size())
               ? 0
               : 2;
  });
  ASSERT_EQ(status, 0) << "the other user's peer could not even send";
  EXPECT_TRUE(service_until_received(listener).empty());

  Fd mine = connect_to(socket_path);
  send_bytes(mine, good);
  EXPECT_EQ(service_until_received(listener).size(), 1u);
}

TEST(InstanceGuard, DoesNotHandOverToAnInstanceOfAnotherUser) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to start a listener as another user";
  TempDir dir(0777);
  Fd holder(::open((dir.path + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
  int ready[2];
  int finish[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(finish), 0);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(finish[1]);  // so that the parent closing its end ends the wait below
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(90);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (dir.path + "/instance.sock").c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 8) != 0)
      ::_exit(91);
    ::chmod(address.sun_path, 0777);
    char byte = 1;
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(finish[0], &byte, 1);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  auto claim = claim_in(dir);
  EXPECT_EQ(claim.role, InstanceRole::unguarded);
  EXPECT_NE(claim.reason.find("another user"), std::string::npos) << claim.reason;
  ::close(finish[1]);
  ::waitpid(child, nullptr, 0);
  for (int fd : {ready[0], ready[1], finish[0]}) ::close(fd);
}
