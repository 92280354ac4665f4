// Makes each system call of the hand-over listener fail, through the calls it is handed, and
// checks that a failure at set-up leaves the launch running unguarded with the reason, and one
// while running neither deafens the listener for good nor acts on a hand-over left unanswered.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pendalo/host/failure.hpp"
#include "pendalo/host/instance_guard.hpp"

using namespace pendalo::host;
namespace fs = std::filesystem;

namespace {

// A call that fails: after `skip` calls that succeed, the next `times` fail with `error`.
struct Failure {
  std::string call;
  int skip = 0;
  int times = 1 << 30;
  int error = 0;
  int seen = 0;
};

// The failures the stand-ins below follow; each case sets its own.
std::vector<Failure> plan;

bool fails(const char* call) {
  for (auto& failure : plan) {
    if (failure.call != call) continue;
    int index = failure.seen++;
    if (index >= failure.skip && index < failure.skip + failure.times) {
      errno = failure.error;
      return true;
    }
  }
  return false;
}

void fail_only(std::vector<Failure> failures) { plan = std::move(failures); }

int calls_seen(const char* call) {
  for (const auto& failure : plan)
    if (failure.call == call) return failure.seen;
  return 0;
}

const ListenerCalls flaky{
    [](int flags) { return fails("epoll_create1") ? -1 : ::epoll_create1(flags); },
    [](int clock, int flags) {
      return fails("timerfd_create") ? -1 : ::timerfd_create(clock, flags);
    },
    [](int poller, int operation, int fd, epoll_event* event) {
      return fails("epoll_ctl") ? -1 : ::epoll_ctl(poller, operation, fd, event);
    },
    [](int timer, int flags, const itimerspec* when, itimerspec* old) {
      return fails("timerfd_settime") ? -1 : ::timerfd_settime(timer, flags, when, old);
    },
    [](int socket, sockaddr* address, socklen_t* length, int flags) {
      return fails("accept4") ? -1 : ::accept4(socket, address, length, flags);
    },
    [](int socket, const void* bytes, std::size_t count, int flags) -> ssize_t {
      return fails("send") ? -1 : ::send(socket, bytes, count, flags);
    },
};

struct TempDir {
  std::string path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "pendalo-test-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

const HandOver launch{{"pendalo"}, "/"};

// A launch's connection with its whole frame sent; `leave` closes it as a launch that gave up.
Fd launch_at(const TempDir& dir, bool leave = false) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, (dir.path + "/instance.sock").c_str());
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  const std::string frame = encode_hand_over(launch).value();
  EXPECT_EQ(::send(fd.get(), frame.data(), frame.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(frame.size()));
  if (leave) return Fd();
  return fd;
}

// The event loop: waits for the listener's descriptor and services it, for up to `span`.
std::vector<HandOver> serve(HandOverListener& listener, std::chrono::milliseconds span) {
  std::vector<HandOver> received;
  auto end = std::chrono::steady_clock::now() + span;
  while (received.empty() && std::chrono::steady_clock::now() < end) {
    pollfd ready{listener.ready_fd(), POLLIN, 0};
    // As the event loop does: a listener that nothing wakes is never serviced.
    if (::poll(&ready, 1, 20) <= 0) continue;
    for (auto& got : listener.service(HandOverListener::Clock::now()))
      received.push_back(std::move(got));
  }
  return received;
}

// The answer byte, if the launch got one (false once the listener closed without it).
bool answered(const Fd& fd) {
  pollfd ready{fd.get(), POLLIN, 0};
  if (::poll(&ready, 1, 500) <= 0) return false;
  char answer = 0;
  return ::recv(fd.get(), &answer, 1, 0) == 1 && answer == hand_over_answer;
}

// A running instance whose listener makes its calls through `flaky`, none failing yet.
class RunningListener : public ::testing::Test {
 protected:
  void SetUp() override {
    fail_only({});
    claim_ = claim_instance(dir.path, launch, ::getuid(), {}, flaky);
    ASSERT_EQ(claim_.role, InstanceRole::primary) << claim_.reason;
  }

  TempDir dir;
  HandOverListener& listener() { return claim_.primary->listener; }

 private:
  InstanceClaim claim_{InstanceRole::unguarded, std::nullopt, {}};
};

}  // namespace

TEST(ListenerSetUp, AFailureRunsTheLaunchUnguardedWithTheCallAndItsReason) {
  struct Case {
    Failure failure;
    const char* said;
  };
  const Case cases[] = {
      {{"epoll_create1", 0, 1, EMFILE}, "epoll_create1"},
      {{"timerfd_create", 0, 1, ENOMEM}, "timerfd_create"},
      {{"epoll_ctl", 0, 1, ENOSPC}, "epoll_ctl"},  // watching the socket
      {{"epoll_ctl", 1, 1, ENOMEM}, "epoll_ctl"},  // watching the timer
  };
  for (const auto& c : cases) {
    TempDir dir;
    fail_only({c.failure});
    auto claim = claim_instance(dir.path, launch, ::getuid(), {}, flaky);
    EXPECT_EQ(claim.role, InstanceRole::unguarded) << c.said;
    EXPECT_FALSE(claim.primary.has_value());
    const std::string reason = std::strerror(c.failure.error);
    EXPECT_NE(claim.reason.find(c.said), std::string::npos) << claim.reason;
    EXPECT_NE(claim.reason.find(reason), std::string::npos) << claim.reason;
    EXPECT_EQ(unguarded_notice(claim.reason).find('\n'), std::string::npos);

    // Nothing is left held: the next launch, whose calls work, becomes the running instance.
    fail_only({});
    EXPECT_EQ(claim_instance(dir.path, launch, ::getuid()).role, InstanceRole::primary) << c.said;
  }
}

TEST_F(RunningListener, AHandOverIsActedOnOnlyWhenItsAnswerWentOut) {
  // A launch that gave up waiting and left: the answer cannot be sent, and the window it has
  // opened of its own is not joined by this one coming forward.
  launch_at(dir, true);
  EXPECT_TRUE(serve(listener(), std::chrono::milliseconds(300)).empty());

  // The same when the system refuses the answer for any other reason.
  fail_only({{"send", 0, 1, ENOBUFS}});
  Fd refused = launch_at(dir);
  EXPECT_TRUE(serve(listener(), std::chrono::milliseconds(300)).empty());
  EXPECT_FALSE(answered(refused));

  Fd next = launch_at(dir);
  EXPECT_EQ(serve(listener(), std::chrono::seconds(2)).size(), 1u);
  EXPECT_TRUE(answered(next));
}

TEST_F(RunningListener, APauseThatCannotBeTimedKeepsListening) {
  // Out of descriptors once, with a timer that cannot be set: such a pause would never end.
  Fd waiting = launch_at(dir);
  fail_only({{"accept4", 0, 1, EMFILE}, {"timerfd_settime", 0, 1 << 30, ENOMEM}});
  listener().service(HandOverListener::Clock::now());
  ASSERT_EQ(calls_seen("accept4"), 1);
  EXPECT_TRUE(listener().accepting());
  EXPECT_EQ(serve(listener(), std::chrono::seconds(2)).size(), 1u);
  EXPECT_TRUE(answered(waiting));
}

TEST_F(RunningListener, AResumeThatFailsIsTriedAgainUntilListeningIsBack) {
  Fd waiting = launch_at(dir);
  fail_only({{"accept4", 0, 1, EMFILE}});
  listener().service(HandOverListener::Clock::now());
  ASSERT_FALSE(listener().accepting()) << "out of descriptors, accepting pauses";

  // The first attempt to watch the socket again fails; the listener must not stay deaf, to the
  // launch that waited nor to one that comes later.
  fail_only({{"epoll_ctl", 0, 1, ENOMEM}});
  EXPECT_EQ(serve(listener(), HandOverListener::max_backoff * 3).size(), 1u);
  EXPECT_GE(calls_seen("epoll_ctl"), 1) << "the resume never tried to watch the socket";
  EXPECT_TRUE(answered(waiting));
  Fd later = launch_at(dir);
  EXPECT_EQ(serve(listener(), HandOverListener::max_backoff * 3).size(), 1u);
  EXPECT_TRUE(answered(later));
  EXPECT_TRUE(listener().accepting());
}
