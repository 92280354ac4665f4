// A launch's claim on Windows: the lock file, and the client end of the hand-over pipe.
#include "pendalo/host/windows/instance_guard.hpp"

#include <windows.h>

#include <thread>

#include "pendalo/host/settings.hpp"
#include "pendalo/host/windows/user_folders.hpp"
#include "pendalo/host/windows/wide_text.hpp"

namespace pendalo::host::windows {
namespace {

InstanceClaim unguarded(std::string reason) {
  return {InstanceRole::unguarded, std::nullopt, std::move(reason)};
}

HandOverAttempt hand_over_once(const std::wstring& pipe_name, std::string_view frame,
                               const UserSid& user, const ClaimPatience& patience) {
  // Identification only: the running instance may learn who we are, never act as us.
  Handle pipe(::CreateFileW(
      pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
      FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
  if (!pipe) {
    DWORD error = ::GetLastError();
    // Not made yet, already gone, or between two listening instances: try again shortly.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PIPE_BUSY)
      return {Reached::not_listening, {}};
    if (error == ERROR_ACCESS_DENIED)
      return {Reached::failed, "the instance pipe belongs to another user"};
    return {Reached::failed, system_error("cannot reach the running instance", error)};
  }
  ULONG server = 0;
  if (::GetNamedPipeServerProcessId(pipe.get(), &server) == 0 || !process_runs_as(server, user))
    return {Reached::failed, "the instance pipe belongs to another user"};
  // A launch from the user's own click may bring a window forward; this lends that right to the
  // running instance, whose window would otherwise only flash in the taskbar.
  ::AllowSetForegroundWindow(server);

  Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) return {Reached::failed, system_error("cannot make an event", ::GetLastError())};
  OVERLAPPED io{};
  io.hEvent = event.get();
  DWORD written = 0;
  bool started =
      ::WriteFile(pipe.get(), frame.data(), static_cast<DWORD>(frame.size()), nullptr, &io) != 0;
  if (!overlapped_finished_within(pipe.get(), io, started, std::chrono::milliseconds(2000),
                                  written) ||
      written != frame.size())
    return {Reached::failed, "cannot hand over to the running instance"};

  io = OVERLAPPED{};
  io.hEvent = event.get();
  char answer = 0;
  DWORD read = 0;
  started = ::ReadFile(pipe.get(), &answer, 1, nullptr, &io) != 0;
  if (!overlapped_finished_within(pipe.get(), io, started, patience.answer_wait, read) ||
      read != 1 || answer != hand_over_answer)
    return {Reached::silent, "the running instance did not answer the hand-over"};
  return {Reached::answered, {}};
}

}  // namespace

bool overlapped_finished_within(HANDLE pipe, OVERLAPPED& io, bool started,
                                std::chrono::milliseconds wait, DWORD& transferred,
                                WaitCall wait_for) {
  if (!started && ::GetLastError() != ERROR_IO_PENDING) return false;
  const DWORD waited = wait_for != nullptr
                           ? wait_for(io.hEvent, static_cast<DWORD>(wait.count()))
                           : ::WaitForSingleObject(io.hEvent, static_cast<DWORD>(wait.count()));
  if (waited != WAIT_OBJECT_0) ::CancelIoEx(pipe, &io);
  // The call must end before `io` goes; one that completed before the cancel reached it reports
  // success here, and the cancelled one ERROR_OPERATION_ABORTED.
  return ::GetOverlappedResult(pipe, &io, &transferred, TRUE) != 0;
}

std::string pipe_name_for(const std::string& user_sid) {
  return "\\\\.\\pipe\\" + std::string(settings::application_id) + "-" + user_sid;
}

InstanceClaim claim_instance(const std::string& dir, const std::string& pipe_name,
                             const HandOver& mine, const ClaimPatience& patience,
                             const ListenerCalls& calls) {
  auto user = current_user();
  if (!user) return unguarded(user.error().message);
  auto frame = claim_frame(mine);
  if (!frame) return unguarded(frame.error().message);

  std::string lock_path = dir + "\\instance.lock";
  std::wstring wide_lock_path = wide_from_utf8(lock_path);
  std::wstring wide_pipe_name = wide_from_utf8(pipe_name);
  // The lock is the open file itself: opened without sharing, nobody else can open it until this
  // process closes it or ends, however it ends.
  Handle lock;
  ClaimSteps steps{
      [&]() -> LockAttempt {
        Handle file(::CreateFileW(wide_lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
          lock = std::move(file);
          return {Locked::mine, {}};
        }
        DWORD error = ::GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
          return {Locked::taken, {}};
        return {Locked::failed, system_error("cannot open " + lock_path, error)};
      },
      [&] { return hand_over_once(wide_pipe_name, frame.value(), user.value(), patience); },
      [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }};
  auto decision = decide_claim(steps, patience);
  switch (decision.role) {
    case InstanceRole::primary:
      break;
    case InstanceRole::handed_over:
      return {InstanceRole::handed_over, std::nullopt, {}};
    case InstanceRole::unguarded:
      return unguarded(std::move(decision.reason));
  }
  auto listener = HandOverListener::open(pipe_name, user.value(), calls);
  if (!listener) return unguarded(listener.error().message);
  return {InstanceRole::primary, PrimaryInstance{std::move(lock), std::move(listener).value()}, {}};
}

InstanceClaim claim_for_current_user(const HandOver& mine) {
  auto base = local_app_data_for_process();
  if (!base) return unguarded(base.error().message);
  auto dir = ensure_program_folder(base.value());
  if (!dir) return unguarded(dir.error().message);
  auto user = current_user();
  if (!user) return unguarded(user.error().message);
  return claim_instance(dir.value(), pipe_name_for(sid_text(user.value())), mine);
}

}  // namespace pendalo::host::windows
