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
#include <future>
#include <thread>

#include "pendalo/host/failure.hpp"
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

// Patience for cases that wait on purpose for an instance that never answers or listens.
const ClaimPatience quick{std::chrono::milliseconds(300), std::chrono::milliseconds(10), 40};

InstanceClaim claim_in(const TempDir& dir, const HandOver& mine = {{"pendalo"}, "/"},
                       const ClaimPatience& patience = {}) {
  return claim_instance(dir.path, mine, ::getuid(), patience);
}

struct Served {
  InstanceClaim claim;
  std::vector<HandOver> received;
};

// Claims on another thread while this one services `listener` the way the running instance's
// event loop does, so that the launch gets its answer.
Served claim_while_serving(HandOverListener& listener, const TempDir& dir,
                           const HandOver& mine = {{"pendalo"}, "/"},
                           std::chrono::milliseconds clock_shift = {}) {
  auto claim = std::async(std::launch::async, [&] { return claim_in(dir, mine); });
  std::vector<HandOver> received;
  while (claim.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    pollfd ready{listener.ready_fd(), POLLIN, 0};
    ::poll(&ready, 1, 20);
    for (auto& got : listener.service(HandOverListener::Clock::now() + clock_shift))
      received.push_back(std::move(got));
  }
  return {claim.get(), std::move(received)};
}

// Holds the instance lock the way another running instance does.
Fd hold_lock(const TempDir& dir) {
  Fd holder(::open((dir.path + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  EXPECT_EQ(::flock(holder.get(), LOCK_EX), 0);
  return holder;
}

// A socket bound and listening at the instance's address that never accepts: the kernel takes
// a launch's connection and bytes, and no one ever answers.
Fd deaf_listener(const TempDir& dir) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, (dir.path + "/instance.sock").c_str());
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  EXPECT_EQ(::listen(fd.get(), 8), 0);
  return fd;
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
  TempDir fallback_root;
  auto dir = private_instance_dir(runtime.path.c_str(), fallback_root.path, ::getuid());
  ASSERT_TRUE(dir) << dir.error().message;
  EXPECT_EQ(dir.value(), runtime.path + "/pendalo");
  struct stat info {};
  ASSERT_EQ(::stat(dir.value().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // An open folder, a link, or a file in its place is not used; the fallback is.
  const std::string fallback = fallback_root.path + "/pendalo-" + std::to_string(::getuid());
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
    auto used = private_instance_dir(runtime.path.c_str(), fallback_root.path, ::getuid());
    ASSERT_TRUE(used) << used.error().message;
    EXPECT_EQ(used.value(), fallback);
  }
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    auto used = private_instance_dir(ignored, fallback_root.path, ::getuid());
    ASSERT_TRUE(used);
    EXPECT_EQ(used.value(), fallback);
  }
}

TEST(InstanceDir, AnUnsafeFallbackGivesTheOneLineReasonForRunningUnguarded) {
  struct Case {
    const char* what;
    std::function<void(const std::string& folder, const std::string& elsewhere)> spoil;
    uid_t uid;  // whose folder it must be
    const char* reason;
  };
  const uid_t me = ::getuid();
  const Case cases[] = {
      {"another user's folder", [](const std::string&, const std::string&) {}, me + 1,
       "is not a folder of this user"},
      {"open to others", [](const std::string& f, const std::string&) { ::chmod(f.c_str(), 0755); },
       me, "is open to other users"},
      {"a link to another folder",
       [](const std::string& f, const std::string& elsewhere) {
         fs::remove_all(f);
         fs::create_directory_symlink(elsewhere, f);
       },
       me, "is not a folder of this user"},
  };
  for (const auto& c : cases) {
    TempDir root;
    TempDir elsewhere;
    const std::string folder = root.path + "/pendalo-" + std::to_string(c.uid);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    c.spoil(folder, elsewhere.path);
    auto dir = private_instance_dir(nullptr, root.path, c.uid);
    ASSERT_FALSE(dir) << c.what;
    std::string line = unguarded_notice(dir.error().message);
    EXPECT_EQ(line.rfind("Pendalo runs without single-instance protection: ", 0), 0u) << line;
    EXPECT_NE(line.find(folder + " " + c.reason), std::string::npos) << c.what << ": " << line;
    EXPECT_NE(line.find("XDG_RUNTIME_DIR is not set"), std::string::npos) << line;
    EXPECT_EQ(line.find_first_of("\n\r"), std::string::npos) << c.what;
  }
  EXPECT_EQ(unguarded_notice("one\ntwo\rthree"),
            "Pendalo runs without single-instance protection: one two three");
}

TEST(InstanceGuard, ASecondLaunchHandsItsArgumentsToTheFirst) {
  TempDir dir;
  auto first = claim_in(dir);
  ASSERT_EQ(first.role, InstanceRole::primary) << first.reason;
  const HandOver mine{{"/usr/bin/pendalo", "pendalo://x", "more"}, "/home/someone", "token-1"};
  auto second = claim_while_serving(first.primary->listener, dir, mine);
  EXPECT_EQ(second.claim.role, InstanceRole::handed_over) << second.claim.reason;
  ASSERT_EQ(second.received.size(), 1u);
  EXPECT_EQ(second.received[0].args, mine.args);
  EXPECT_EQ(second.received[0].cwd, mine.cwd);
  EXPECT_EQ(second.received[0].activation_token, mine.activation_token);
  EXPECT_EQ(first.primary->listener.pending(), 0u);
}

TEST(InstanceGuard, AFirstInstanceThatNeverAnswersLetsTheLaunchOpenItsOwnWindow) {
  TempDir dir;
  Fd holder = hold_lock(dir);
  Fd deaf = deaf_listener(dir);
  auto started = std::chrono::steady_clock::now();
  auto claim = claim_in(dir, {{"pendalo"}, "/"}, quick);
  auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(claim.role, InstanceRole::unguarded);
  EXPECT_NE(claim.reason.find("did not answer"), std::string::npos) << claim.reason;
  EXPECT_GE(waited, quick.answer_wait);
}

// The answer counts when it is there by the deadline, even when the wait has run out before the
// launch looks (a launch held up while sending): else both the running instance and this launch
// would act on the arguments.
TEST(InstanceGuard, AnAnswerThereAtTheDeadlineCounts) {
  struct Case {
    std::string sent;
    bool closed;
    bool answered;
  };
  const Case cases[] = {
      {std::string(1, hand_over_answer), false, true},
      {"", false, false},
      {"", true, false},
      {"x", true, false},
  };
  for (const auto& c : cases) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    Fd launch(ends[0]);
    Fd instance(ends[1]);
    if (!c.sent.empty()) {
      ASSERT_EQ(::send(instance.get(), c.sent.data(), c.sent.size(), 0), 1);
    }
    if (c.closed) instance = Fd();
    EXPECT_EQ(hand_over_answered(launch.get(), std::chrono::milliseconds{0}), c.answered)
        << '"' << c.sent << "\" closed " << c.closed;
  }
}

TEST(InstanceGuard, ALockFreedWhileTheLaunchRetriesMakesItTheFirst) {
  // The running instance ends while the launch tries: its socket is gone (the connect is
  // refused) or no longer accepts (the hand-over goes unanswered), and then it lets go of its
  // lock. Either way the launch becomes the first instance instead of running unguarded.
  for (bool listening : {false, true}) {
    TempDir dir;
    Fd holder = hold_lock(dir);
    Fd deaf = listening ? deaf_listener(dir) : Fd();
    auto release = std::async(std::launch::async, [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      holder = Fd();
    });
    auto claim = claim_in(dir, {{"pendalo"}, "/"}, quick);
    release.get();
    EXPECT_EQ(claim.role, InstanceRole::primary)
        << (listening ? "listening: " : "") << claim.reason;
  }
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
  ASSERT_EQ(next.role, InstanceRole::primary) << next.reason;
  EXPECT_EQ(claim_while_serving(next.primary->listener, dir).claim.role, InstanceRole::handed_over);
}

TEST(InstanceGuard, ARunningInstanceThatCannotBeReachedLetsTheLaunchStart) {
  TempDir dir;
  // Holds the lock the way a hung or half-started instance would, with no one listening.
  Fd holder = hold_lock(dir);
  auto no_socket = claim_in(dir, {{"pendalo"}, "/"}, quick);
  EXPECT_EQ(no_socket.role, InstanceRole::unguarded);

  {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (dir.path + "/instance.sock").c_str());
    Fd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
    ASSERT_EQ(::bind(stale.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  }
  auto stale_socket = claim_in(dir, {{"pendalo"}, "/"}, quick);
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
  auto late = claim_while_serving(listener, dir, {{"pendalo"}, "/"},
                                  HandOverListener::patience + std::chrono::milliseconds(100));
  EXPECT_EQ(late.claim.role, InstanceRole::handed_over) << late.claim.reason;
  ASSERT_EQ(late.received.size(), 1u);
  EXPECT_EQ(late.received[0].args, std::vector<std::string>{"pendalo"});
}

TEST(HandOverListener, RefusesAPeerOfAnotherUser) {
  if (::getuid() != 0) GTEST_SKIP() << "skipped: needs root to start a peer as another user";
  TempDir dir(0777);
  const std::string socket_path = dir.path + "/instance.sock";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket_path.c_str());
  Fd socket_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  ASSERT_EQ(::bind(socket_fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::chmod(socket_path.c_str(), 0777);
  ASSERT_EQ(::listen(socket_fd.get(), 8), 0);
  auto opened = HandOverListener::open(std::move(socket_fd), ::getuid());
  ASSERT_TRUE(opened) << opened.error().message;
  HandOverListener& listener = opened.value();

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
  if (::getuid() != 0) GTEST_SKIP() << "skipped: needs root to start a listener as another user";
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
