// Runs the listener with the process out of file descriptors. It lowers the descriptor limit of
// the whole test process, so it sits in a file of its own and puts the limit back.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "pendalo/host/instance_guard.hpp"

using namespace pendalo::host;
namespace fs = std::filesystem;

namespace {

double cpu_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Drives the listener the way the event loop does: wait for its ready descriptor, then
// service it, until `span` is over or, with `until_received`, a hand-over came. Returns how many
// times it was woken.
int run_event_loop(HandOverListener& listener, std::chrono::milliseconds span,
                   std::vector<HandOver>& received, bool until_received = false) {
  int wakes = 0;
  auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end && !(until_received && !received.empty())) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd ready{listener.ready_fd(), POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) continue;
    ++wakes;
    for (auto& got : listener.service(HandOverListener::Clock::now()))
      received.push_back(std::move(got));
  }
  return wakes;
}

}  // namespace

TEST(HandOverListener, OutOfDescriptorsItBacksOffInsteadOfSpinning) {
  std::string pattern = (fs::temp_directory_path() / "pendalo-test-XXXXXX").string();
  const std::string dir = ::mkdtemp(pattern.data());
  auto first = claim_instance(dir, {{"pendalo"}, "/"}, ::getuid());
  ASSERT_EQ(first.role, InstanceRole::primary) << first.reason;
  auto& listener = first.primary->listener;

  // A launch waits in the queue with its hand-over while the process has no descriptor left.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, (dir + "/instance.sock").c_str());
  int launch = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(launch, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  const std::string frame = encode_hand_over({{"pendalo"}, "/"}).value();
  ASSERT_EQ(::send(launch, frame.data(), frame.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(frame.size()));

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> filler;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
  ASSERT_EQ(errno, EMFILE);

  std::vector<HandOver> received;
  double cpu_before = cpu_seconds();
  int wakes = run_event_loop(listener, std::chrono::seconds(1), received);
  double cpu_used = cpu_seconds() - cpu_before;
  for (int fd : filler) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);

  // Spinning costs the whole second and wakes hundreds of thousands of times; backing off
  // wakes a handful of times. The bound is loose: this checks the behaviour, not a speed.
  EXPECT_LT(cpu_used, 0.25) << wakes << " wakes";
  EXPECT_LT(wakes, 50);
  EXPECT_TRUE(received.empty());

  // With descriptors back, the launch that waited is served at the end of the pause.
  run_event_loop(listener, HandOverListener::max_backoff * 2, received, true);
  EXPECT_EQ(received.size(), 1u);
  EXPECT_TRUE(listener.accepting());
  ::close(launch);
  fs::remove_all(dir);
}
