// Real lock files and named pipes in temporary folders, with second launches as threads, raw pipe
// clients and a process of their own.
#include "pendalo/host/windows/instance_guard.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "pendalo/host/platform.hpp"
#include "pendalo/host/windows/wide_text.hpp"
#include "temp_dir.hpp"

using namespace pendalo::host;
using namespace pendalo::host::windows;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct GuardDir : TempDir {
  GuardDir() : TempDir(L"guard-") {}
  std::wstring lock_path() const { return (path / L"instance.lock").wstring(); }
};

// Pipe names are machine-wide: each test takes its own.
std::string unique_pipe_name() {
  static int count = 0;
  return "\\\\.\\pipe\\pendalo-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(++count);
}

// Services the listener until it yields hand-overs or the deadline passes; `clock_shift` moves
// the listener's idea of now, so stalled clients can be expired without waiting.
std::vector<HandOver> service_until_received(HandOverListener& listener,
                                             std::chrono::milliseconds clock_shift = {},
                                             int rounds = 60) {
  for (int i = 0; i < rounds; ++i) {
    ::WaitForSingleObject(listener.ready_event(), 50);
    auto got = listener.service(HandOverListener::Clock::now() + clock_shift);
    if (!got.empty()) return got;
  }
  return {};
}

const ClaimPatience quick{300ms, 10ms, 40};

std::string u32(std::uint32_t v) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((v >> shift) & 0xffu));
  return out;
}

// A frame as a release before the activation token wrote it: arguments and folder only.
std::string old_frame(const std::vector<std::string>& args, const std::string& cwd) {
  std::string body = u32(static_cast<std::uint32_t>(args.size()));
  for (const auto& arg : args) body += u32(static_cast<std::uint32_t>(arg.size())) + arg;
  body += u32(static_cast<std::uint32_t>(cwd.size())) + cwd;
  return "PNDL" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

// A raw client on the pipe, with blocking calls and a read that gives up after `wait`.
struct RawClient {
  Handle pipe;
  explicit RawClient(const std::string& name) {
    std::wstring wide = wide_from_utf8(name);
    for (int i = 0; i < 100 && !pipe; ++i) {
      pipe = Handle(::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
      if (!pipe) ::Sleep(10);
    }
  }
  explicit operator bool() const { return static_cast<bool>(pipe); }
  bool send(std::string_view bytes) {
    Handle written_event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED writing{};
    writing.hEvent = written_event.get();
    DWORD written = 0;
    if (::WriteFile(pipe.get(), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr,
                    &writing) == 0 &&
        ::GetLastError() != ERROR_IO_PENDING)
      return false;
    return ::GetOverlappedResult(pipe.get(), &writing, &written, TRUE) != 0 &&
           written == bytes.size();
  }
  // Starts reading one byte; the test services the listener meanwhile.
  Handle event{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  OVERLAPPED io{};
  char byte = 0;
  void start_reading() {
    io = OVERLAPPED{};
    io.hEvent = event.get();
    ::ReadFile(pipe.get(), &byte, 1, nullptr, &io);
  }
  // The byte read, or -1 when the pipe closed without one, or -2 when nothing came in time.
  int answer(std::chrono::milliseconds wait) {
    if (::WaitForSingleObject(event.get(), static_cast<DWORD>(wait.count())) != WAIT_OBJECT_0) {
      ::CancelIoEx(pipe.get(), &io);
      DWORD ignored = 0;
      ::GetOverlappedResult(pipe.get(), &io, &ignored, TRUE);
      return -2;
    }
    DWORD read = 0;
    if (::GetOverlappedResult(pipe.get(), &io, &read, FALSE) == 0 || read != 1) return -1;
    return static_cast<unsigned char>(byte);
  }
};

InstanceClaim claim_in(const GuardDir& dir, const std::string& pipe,
                       const HandOver& mine = {{"pendalo"}, "C:\\"},
                       const ClaimPatience& patience = {}) {
  return claim_instance(dir.utf8(), pipe, mine, patience);
}

// Holds the lock file as a running instance would, without the rest of one.
Handle hold_lock(const GuardDir& dir) {
  return Handle(::CreateFileW(dir.lock_path().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

TEST(WindowsInstanceGuard, ASecondGuardHandsOverToTheFirstAndEndsOnItsAnswer) {
  GuardDir dir;
  auto pipe = unique_pipe_name();
  auto first = claim_in(dir, pipe);
  ASSERT_EQ(first.role, InstanceRole::primary) << first.reason;

  const HandOver second_launch{{"C:\\Program Files\\Pendalo\\pendalo.exe", "pendalo://app/ñandú"},
                               "C:\\Users\\Zoë\\Música",
                               "token-1"};
  auto second = std::async(std::launch::async, [&] { return claim_in(dir, pipe, second_launch); });
  auto received = service_until_received(first.primary->listener, {}, 200);
  auto claimed = second.get();
  EXPECT_EQ(claimed.role, InstanceRole::handed_over) << claimed.reason;
  EXPECT_FALSE(claimed.primary.has_value());
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].args, second_launch.args);
  EXPECT_EQ(received[0].cwd, second_launch.cwd);
  EXPECT_EQ(received[0].activation_token, "token-1");
  EXPECT_EQ(first.primary->listener.pending(), 0u);

  // The next launch after the first is gone becomes the running instance.
  first.primary.reset();
  auto after = claim_in(dir, pipe);
  EXPECT_EQ(after.role, InstanceRole::primary) << after.reason;
}

TEST(WindowsInstanceGuard, ASecondProcessHandsOverItsRealCommandLineAndFolder) {
  GuardDir dir;
  auto pipe = unique_pipe_name();
  auto first = claim_in(dir, pipe);
  ASSERT_EQ(first.role, InstanceRole::primary) << first.reason;

  wchar_t own[MAX_PATH];
  DWORD length = ::GetModuleFileNameW(nullptr, own, MAX_PATH);
  fs::path client = fs::path(std::wstring(own, length)).parent_path() / L"hand_over_client.exe";
  std::wstring command = L"\"" + client.wstring() + L"\" \"" + dir.path.wstring() + L"\" " +
                         wide_from_utf8(pipe) + L" \"pendalo://app/\u00f1and\u00fa \u66f2\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  ASSERT_NE(::CreateProcessW(client.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, dir.path.wstring().c_str(), &startup, &process),
            0)
      << system_error("cannot start the client", ::GetLastError());
  Handle process_handle(process.hProcess);
  Handle thread_handle(process.hThread);

  auto received = service_until_received(first.primary->listener, {}, 400);
  ASSERT_EQ(::WaitForSingleObject(process_handle.get(), 20000), WAIT_OBJECT_0);
  DWORD status = 99;
  ::GetExitCodeProcess(process_handle.get(), &status);
  EXPECT_EQ(status, 0u) << "0 handed over, 1 primary, 2 unguarded";
  ASSERT_EQ(received.size(), 1u);
  ASSERT_EQ(received[0].args.size(), 4u);
  EXPECT_NE(received[0].args[0].find("hand_over_client.exe"), std::string::npos);
  EXPECT_EQ(received[0].args[3], "pendalo://app/ñandú 曲");
  EXPECT_EQ(received[0].cwd, dir.utf8());
}

TEST(WindowsInstanceGuard, AFrameOfAnEarlierReleaseIsTakenAndAnswered) {
  GuardDir dir;
  auto pipe = unique_pipe_name();
  auto first = claim_in(dir, pipe);
  ASSERT_EQ(first.role, InstanceRole::primary) << first.reason;

  RawClient client(pipe);
  ASSERT_TRUE(client);
  ASSERT_TRUE(client.send(old_frame({"pendalo.exe", "pendalo://app/é"}, "C:\\")));
  client.start_reading();
  auto received = service_until_received(first.primary->listener);
  EXPECT_EQ(client.answer(2000ms), static_cast<unsigned char>(hand_over_answer));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].args[1], "pendalo://app/é");
  EXPECT_EQ(received[0].activation_token, "");
}

// A launch that gave up before its answer opens a window of its own: the running instance must
// not act on its hand-over as well.
TEST(WindowsInstanceGuard, AHandOverWhoseLaunchLeftBeforeTheAnswerIsNotActedOn) {
  GuardDir dir;
  auto pipe = unique_pipe_name();
  auto first = claim_in(dir, pipe);
  ASSERT_EQ(first.role, InstanceRole::primary) << first.reason;
  {
    RawClient gone(pipe);
    ASSERT_TRUE(gone);
    ASSERT_TRUE(gone.send(old_frame({"pendalo.exe", "gone"}, "C:\\")));
  }
  EXPECT_TRUE(service_until_received(first.primary->listener, {}, 10).empty());

  RawClient client(pipe);
  ASSERT_TRUE(client);
  ASSERT_TRUE(client.send(old_frame({"pendalo.exe", "stayed"}, "C:\\")));
  client.start_reading();
  auto received = service_until_received(first.primary->listener);
  EXPECT_EQ(client.answer(2000ms), static_cast<unsigned char>(hand_over_answer));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].args[1], "stayed");
}

TEST(WindowsInstanceGuard, BadFramesAreDroppedUnansweredAndTheListenerGoesOn) {
  GuardDir dir;
  auto pipe = unique_pipe_name();
  auto first = claim_in(dir, pipe);
  ASSERT_EQ(first.role, InstanceRole::primary) << first.reason;
  auto& listener = first.primary->listener;

  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"wrong magic", "XXXX" + u32(4) + u32(0)},
      {"longer than any frame", "PNDL" + u32(1u << 30)},
      {"bytes after the frame", old_frame({"p"}, "C:\\") + "extra"},
      {"a NUL in an argument", old_frame({std::string("a\0b", 3)}, "C:\\")},
  };
  for (const auto& c : cases) {
    RawClient client(pipe);
    ASSERT_TRUE(client) << c.name;
    ASSERT_TRUE(client.send(c.bytes)) << c.name;
    client.start_reading();
    EXPECT_TRUE(service_until_received(listener, {}, 6).empty()) << c.name;
    EXPECT_EQ(client.answer(500ms), -1) << c.name << ": closed without an answer";
    EXPECT_EQ(listener.pending(), 0u) << c.name;
  }

  // A client that sends half a frame and leaves, then one that sends nothing and stays.
  {
    RawClient truncated(pipe);
    ASSERT_TRUE(truncated.send(old_frame({"p"}, "C:\\").substr(0, 10)));
  }
  service_until_received(listener, {}, 4);
  EXPECT_EQ(listener.pending(), 0u) << "the truncated frame is dropped";
  RawClient stalled(pipe);
  ASSERT_TRUE(stalled);
  service_until_received(listener, {}, 4);
  EXPECT_EQ(listener.pending(), 1u) << "the silent client waits";
  service_until_received(listener, HandOverListener::patience + 100ms, 2);
  EXPECT_EQ(listener.pending(), 0u) << "a client silent past the patience is dropped";

  auto second = std::async(std::launch::async, [&] { return claim_in(dir, pipe); });
  EXPECT_EQ(service_until_received(listener).size(), 1u);
  EXPECT_EQ(second.get().role, InstanceRole::handed_over);
}

TEST(WindowsInstanceGuard, StalledClientsCannotCrowdOutARealHandOver) {
  GuardDir dir;
  auto pipe = unique_pipe_name();
  auto first = claim_in(dir, pipe);
  ASSERT_EQ(first.role, InstanceRole::primary) << first.reason;
  auto& listener = first.primary->listener;

  std::vector<std::unique_ptr<RawClient>> stalled;
  for (std::size_t i = 0; i < HandOverListener::max_pending + 2; ++i) {
    stalled.push_back(std::make_unique<RawClient>(pipe));
    ASSERT_TRUE(*stalled.back()) << i;
    service_until_received(listener, {}, 2);
  }
  EXPECT_LE(listener.pending(), HandOverListener::max_pending);

  // Once they have been silent past the patience, a real launch gets through.
  auto second = std::async(std::launch::async, [&] { return claim_in(dir, pipe); });
  auto received = service_until_received(listener, HandOverListener::patience + 100ms);
  EXPECT_EQ(received.size(), 1u);
  EXPECT_EQ(second.get().role, InstanceRole::handed_over);
}

TEST(WindowsInstanceGuard, AnInstanceThatNeverAnswersIsWaitedForThenLeftAlone) {
  GuardDir dir;
  auto pipe = unique_pipe_name();
  Handle lock = hold_lock(dir);
  ASSERT_TRUE(lock);
  // Takes connections and reads nothing: a loop that is stuck.
  Handle deaf(::CreateNamedPipeW(
      wide_from_utf8(pipe).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 512, 65536, 0, nullptr));
  ASSERT_TRUE(deaf);
  Handle connected(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  OVERLAPPED io{};
  io.hEvent = connected.get();
  ::ConnectNamedPipe(deaf.get(), &io);

  auto started = std::chrono::steady_clock::now();
  auto claim = claim_in(dir, pipe, {{"pendalo"}, "C:\\"}, quick);
  auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(claim.role, InstanceRole::unguarded);
  EXPECT_EQ(claim.reason, "the running instance did not answer the hand-over");
  EXPECT_GE(waited, quick.answer_wait);
  EXPECT_LT(waited, 10s);
  ::CancelIoEx(deaf.get(), &io);
}

TEST(WindowsInstanceGuard, ALaunchWhileTheFirstStartsOrEndsRetriesLockAndConnection) {
  struct Case {
    const char* name;
    bool first_starts;  // else it ends: lets go of its lock without ever answering
    InstanceRole role;
  };
  const Case cases[] = {
      {"the first instance is starting: locked, listening a moment later", true,
       InstanceRole::handed_over},
      {"the first instance is ending: not listening, lock released a moment later", false,
       InstanceRole::primary},
  };
  for (const auto& c : cases) {
    GuardDir dir;
    auto pipe = unique_pipe_name();
    Handle lock = hold_lock(dir);
    ASSERT_TRUE(lock) << c.name;
    // Patient enough that a loaded machine cannot run out the retries before the moment passes.
    const ClaimPatience patient{1500ms, 25ms, 200};
    auto second = std::async(std::launch::async, [&] {
      return claim_in(dir, pipe, {{"pendalo"}, "C:\\"}, patient);
    });
    std::this_thread::sleep_for(150ms);
    if (c.first_starts) {
      auto user = current_user();
      ASSERT_TRUE(user.ok());
      auto listener = HandOverListener::open(pipe, user.value());
      ASSERT_TRUE(listener.ok()) << listener.error().message;
      EXPECT_EQ(service_until_received(listener.value()).size(), 1u) << c.name;
    } else {
      lock = Handle();
    }
    auto claimed = second.get();
    EXPECT_EQ(claimed.role, c.role) << c.name << ": " << claimed.reason;
  }
}

TEST(WindowsInstanceGuard, AnInstanceEndingDuringTheHandOverLeavesTheLaunchToTakeOver) {
  GuardDir dir;
  auto pipe = unique_pipe_name();
  Handle lock = hold_lock(dir);
  Handle ending(::CreateNamedPipeW(
      wide_from_utf8(pipe).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 512, 65536, 0, nullptr));
  ASSERT_TRUE(lock && ending);
  Handle connected(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  OVERLAPPED io{};
  io.hEvent = connected.get();
  ::ConnectNamedPipe(ending.get(), &io);
  // It takes the connection, then ends: pipe and lock go together, unanswered.
  std::thread first([&] {
    ::WaitForSingleObject(connected.get(), 5000);
    std::this_thread::sleep_for(50ms);
    // The lock goes first so that the launch, woken by the pipe closing, always finds it free.
    lock = Handle();
    ::CancelIoEx(ending.get(), &io);
    ending = Handle();
  });
  auto claim = claim_in(dir, pipe, {{"pendalo"}, "C:\\"}, quick);
  first.join();
  EXPECT_EQ(claim.role, InstanceRole::primary) << claim.reason;
}

TEST(WindowsInstanceGuard, ThePipeAdmitsItsUserAlone) {
  GuardDir dir;
  auto pipe = unique_pipe_name();
  auto first = claim_in(dir, pipe);
  ASSERT_EQ(first.role, InstanceRole::primary) << first.reason;
  auto user = current_user();
  ASSERT_TRUE(user.ok());
  EXPECT_EQ(pipe_name_for(sid_text(user.value())),
            "\\\\.\\pipe\\org.pendalo.Pendalo-" + sid_text(user.value()));

  RawClient client(pipe);
  ASSERT_TRUE(client);
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetSecurityInfo(client.pipe.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(dacl, nullptr);
  EXPECT_EQ(dacl->AceCount, 1);
  void* ace = nullptr;
  ASSERT_NE(::GetAce(dacl, 0, &ace), 0);
  auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_NE(::EqualSid(&allowed->SidStart, user.value().get()), 0);
  ::LocalFree(descriptor);
}

// Out of pipe instances, the listener pauses instead of trying again on every wake, and its timer
// wakes the loop when the pause is over. Running out is provoked by a pipe of the same name made
// first with room for two instances, which only a system that lets a second server share a name
// allows (Wine does; Windows refuses the listener, and the case is skipped).
TEST(WindowsInstanceGuard, OutOfPipeInstancesTheListenerPausesAndItsTimerResumesIt) {
  auto pipe = unique_pipe_name();
  Handle squatter(::CreateNamedPipeW(wide_from_utf8(pipe).c_str(), PIPE_ACCESS_DUPLEX,
                                     PIPE_TYPE_BYTE | PIPE_WAIT, 2, 512, 65536, 0, nullptr));
  ASSERT_TRUE(squatter);
  // Its one client holds its instance, so that the listener's is the only one left to connect to.
  std::optional<RawClient> squatters_client(std::in_place, pipe);
  ASSERT_TRUE(*squatters_client);
  auto user = current_user();
  ASSERT_TRUE(user.ok());
  auto opened = HandOverListener::open(pipe, user.value());
  if (!opened)
    GTEST_SKIP() << "skipped: the system refuses a second server: " << opened.error().message;
  auto& listener = opened.value();

  // A client takes the listener's instance; the next one is refused, and the pause begins.
  RawClient client(pipe);
  ASSERT_TRUE(client);
  ASSERT_TRUE(::WaitForSingleObject(listener.ready_event(), 2000) == WAIT_OBJECT_0);
  auto paused_at = HandOverListener::Clock::now();
  listener.service(paused_at);

  // The timer queue keeps its own clock, so its wake may come before the pause is over by the
  // listener's reading; that wake must arm the timer again rather than end the waking for good.
  std::this_thread::sleep_for(HandOverListener::first_backoff + 50ms);
  listener.service(paused_at + HandOverListener::first_backoff / 2);
  EXPECT_EQ(::WaitForSingleObject(listener.ready_event(), 1000), WAIT_OBJECT_0)
      << "woken again after a wake that came early";

  // As the event loop does: service only when woken.
  int wakes = 0;
  auto serve_on_wake = [&](std::chrono::milliseconds span, std::vector<HandOver>& into) {
    auto until = HandOverListener::Clock::now() + span;
    while (into.empty() && HandOverListener::Clock::now() < until) {
      if (::WaitForSingleObject(listener.ready_event(), 50) != WAIT_OBJECT_0) continue;
      ++wakes;
      into = listener.service(HandOverListener::Clock::now());
    }
  };
  std::vector<HandOver> received;
  serve_on_wake(600ms, received);  // still refused: paused 100, 200, then 400 ms
  EXPECT_LT(wakes, 10) << "no spinning while the system refuses";
  squatters_client.reset();
  squatter = Handle();  // room again

  // The launch keeps retrying meanwhile, which wakes nothing; the listener's own timer must.
  GuardDir dir;
  Handle lock = hold_lock(dir);
  const ClaimPatience patient{1500ms, 25ms, 200};
  auto second = std::async(std::launch::async, [&] {
    return claim_in(dir, pipe, {{"pendalo"}, "C:\\"}, patient);
  });
  serve_on_wake(6s, received);
  EXPECT_EQ(received.size(), 1u) << "listening again once the pause is over";
  EXPECT_EQ(second.get().role, InstanceRole::handed_over);
}

namespace {

// Stand-ins for the listener's system calls: each fails while its count of failures to come
// lasts, with the error given, and otherwise makes the system's own call.
struct Refusals {
  int pipes = 0;
  int connects = 0;
  DWORD connect_error = ERROR_NO_DATA;
  bool timers = false;
  int pipes_made = 0;
  int timers_asked = 0;
} refusals;

const ListenerCalls refusing{
    [](LPCWSTR name, DWORD open_mode, DWORD pipe_mode, DWORD instances, DWORD out_size,
       DWORD in_size, DWORD timeout, LPSECURITY_ATTRIBUTES security) -> HANDLE {
      if (refusals.pipes_made++ > 0 && refusals.pipes > 0) {
        --refusals.pipes;
        ::SetLastError(ERROR_PIPE_BUSY);
        return INVALID_HANDLE_VALUE;
      }
      return ListenerCalls::system().create_named_pipe(name, open_mode, pipe_mode, instances,
                                                       out_size, in_size, timeout, security);
    },
    [](HANDLE pipe, LPOVERLAPPED io) -> BOOL {
      if (refusals.connects > 0) {
        --refusals.connects;
        ::SetLastError(refusals.connect_error);
        return FALSE;
      }
      return ListenerCalls::system().connect_named_pipe(pipe, io);
    },
    [](PHANDLE timer, HANDLE queue, WAITORTIMERCALLBACK callback, PVOID parameter, DWORD due,
       DWORD period, ULONG flags) -> BOOL {
      ++refusals.timers_asked;
      if (refusals.timers) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
      }
      return ListenerCalls::system().create_timer_queue_timer(timer, queue, callback, parameter,
                                                              due, period, flags);
    },
};

}  // namespace

// A client that connects and leaves before the first instance listens (the system says
// ERROR_NO_DATA) must not leave that instance unguarded: the next launch still hands over.
TEST(WindowsInstanceGuard, AClientThatCameAndWentAtStartUpLeavesTheInstanceGuarded) {
  refusals = {};
  refusals.connects = 1;
  GuardDir dir;
  auto pipe = unique_pipe_name();
  auto first = claim_instance(dir.utf8(), pipe, {{"pendalo"}, "C:\\"}, {}, refusing);
  ASSERT_EQ(first.role, InstanceRole::primary) << first.reason;

  auto second = std::async(std::launch::async, [&] { return claim_in(dir, pipe); });
  auto received = service_until_received(first.primary->listener, {}, 200);
  auto claimed = second.get();
  EXPECT_EQ(claimed.role, InstanceRole::handed_over) << claimed.reason;
  EXPECT_EQ(received.size(), 1u);
}

// Out of pipe instances with no timer to end the pause, the listener must not go deaf for good:
// the event loop is woken at once instead, and listening resumes when the system allows it.
TEST(WindowsInstanceGuard, WithoutATimerAPauseStillEnds) {
  refusals = {};
  refusals.pipes = 2;
  refusals.timers = true;
  auto user = current_user();
  ASSERT_TRUE(user.ok());
  auto pipe = unique_pipe_name();
  auto opened = HandOverListener::open(pipe, user.value(), refusing);
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  auto& listener = opened.value();

  // A client takes the one instance; the next is refused, and the pause begins.
  RawClient client(pipe);
  ASSERT_TRUE(client);
  ASSERT_EQ(::WaitForSingleObject(listener.ready_event(), 2000), WAIT_OBJECT_0);
  listener.service(HandOverListener::Clock::now());
  EXPECT_GT(refusals.timers_asked, 0);
  EXPECT_EQ(::WaitForSingleObject(listener.ready_event(), 1000), WAIT_OBJECT_0)
      << "woken although no timer could be made";

  // As the event loop does: service only when woken.
  GuardDir dir;
  Handle lock = hold_lock(dir);
  const ClaimPatience patient{1500ms, 25ms, 200};
  auto second = std::async(std::launch::async, [&] {
    return claim_in(dir, pipe, {{"pendalo"}, "C:\\"}, patient);
  });
  std::vector<HandOver> received;
  auto until = HandOverListener::Clock::now() + 6s;
  while (received.empty() && HandOverListener::Clock::now() < until) {
    if (::WaitForSingleObject(listener.ready_event(), 50) != WAIT_OBJECT_0) continue;
    received = listener.service(HandOverListener::Clock::now());
  }
  EXPECT_EQ(received.size(), 1u) << "listening again once the system allows it";
  EXPECT_EQ(second.get().role, InstanceRole::handed_over);
}

// An answer that completes as the launch's wait runs out is the running instance's answer all
// the same; it must not be dropped by the cancel that follows the wait.
TEST(WindowsInstanceGuard, AnAnswerThatCameAtTheDeadlineCounts) {
  auto pipe = unique_pipe_name();
  Handle server(::CreateNamedPipeW(wide_from_utf8(pipe).c_str(),
                                   PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                   PIPE_TYPE_BYTE | PIPE_WAIT, 1, 512, 512, 0, nullptr));
  ASSERT_TRUE(server);
  RawClient client(pipe);
  ASSERT_TRUE(client);
  ASSERT_TRUE(::ConnectNamedPipe(server.get(), nullptr) != 0 ||
              ::GetLastError() == ERROR_PIPE_CONNECTED);
  Handle wrote(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  OVERLAPPED writing{};
  writing.hEvent = wrote.get();
  DWORD written = 0;
  ::WriteFile(server.get(), &hand_over_answer, 1, nullptr, &writing);
  ASSERT_TRUE(::GetOverlappedResult(server.get(), &writing, &written, TRUE));

  // Reads one byte as the launch does: the call is started, done or pending.
  auto start_reading = [&] {
    client.io = OVERLAPPED{};
    client.io.hEvent = client.event.get();
    return ::ReadFile(client.pipe.get(), &client.byte, 1, nullptr, &client.io) != 0 ||
           ::GetLastError() == ERROR_IO_PENDING;
  };
  ASSERT_TRUE(start_reading());
  ::WaitForSingleObject(client.event.get(), 2000);  // the answer is in
  // The wait reports its time up all the same, as it does when the answer lands just then.
  const WaitCall time_up = [](HANDLE, DWORD) -> DWORD { return WAIT_TIMEOUT; };
  DWORD read = 0;
  EXPECT_TRUE(overlapped_finished_within(client.pipe.get(), client.io, true, 0ms, read, time_up));
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(client.byte, hand_over_answer);

  // Nothing to read: the wait runs out and the cancelled call is no answer.
  ASSERT_TRUE(start_reading());
  EXPECT_FALSE(overlapped_finished_within(client.pipe.get(), client.io, true, 20ms, read));
}
