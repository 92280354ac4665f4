// The running instance's end of the hand-over pipe.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

#include "pendalo/host/windows/instance_guard.hpp"
#include "pendalo/host/windows/wide_text.hpp"

namespace pendalo::host::windows {
namespace {

// One pipe instance: listening for a client, then reading its frame, then answering.
struct Connection {
  Handle pipe;
  OVERLAPPED io{};
  bool busy = false;       // a call is in flight and the system holds `io` and `buffer`
  bool answering = false;  // the frame is in; the answer byte is on its way
  char buffer[4096];
  std::string received;
  std::optional<HandOver> answered;  // acted on once its answer has gone out
  HandOverListener::Clock::time_point opened{};
};

bool done(const Connection& connection) { return HasOverlappedIoCompleted(&connection.io); }

// Ends a call in flight so that the connection can go. Cancelled pipe calls complete at once;
// should one not, the connection is given up to the system rather than freed under it.
void settle(std::unique_ptr<Connection>& connection) {
  if (!connection || !connection->busy) return;
  ::CancelIoEx(connection->pipe.get(), &connection->io);
  for (int i = 0; i < 1000 && !done(*connection); ++i) ::Sleep(1);
  if (!done(*connection)) (void)connection.release();
}

}  // namespace

const ListenerCalls& ListenerCalls::system() {
  static const ListenerCalls calls{
      [](LPCWSTR name, DWORD open_mode, DWORD pipe_mode, DWORD instances, DWORD out_size,
         DWORD in_size, DWORD timeout, LPSECURITY_ATTRIBUTES security) {
        return ::CreateNamedPipeW(name, open_mode, pipe_mode, instances, out_size, in_size, timeout,
                                  security);
      },
      [](HANDLE pipe, LPOVERLAPPED io) { return ::ConnectNamedPipe(pipe, io); },
      [](PHANDLE timer, HANDLE queue, WAITORTIMERCALLBACK callback, PVOID parameter, DWORD due,
         DWORD period, ULONG flags) {
        return ::CreateTimerQueueTimer(timer, queue, callback, parameter, due, period, flags);
      }};
  return calls;
}

struct HandOverListener::State {
  const ListenerCalls* calls = &ListenerCalls::system();
  std::wstring name;
  UserSid owner;
  OwnerOnly security;
  // Manual reset, shared by every call: `service` resets it first and then looks at every call,
  // so a completion is either seen there or sets it again.
  Handle ready;
  std::unique_ptr<Connection> listening;
  std::vector<std::unique_ptr<Connection>> connections;
  bool first_instance = true;
  HANDLE timer = nullptr;
  std::chrono::milliseconds backoff{0};
  Clock::time_point resume_at{};

  ~State() {
    if (timer != nullptr) ::DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE);
    settle(listening);
    for (auto& connection : connections) settle(connection);
  }

  Outcome listen();
  void pause_listening(Clock::time_point now);
  void wake_at(Clock::time_point now, Clock::time_point at);
  void take_connection(Clock::time_point now);
  bool step(Connection& connection, std::vector<HandOver>& received, bool& finished);
  bool client_is_owner(const Connection& connection) const;
};

Outcome HandOverListener::State::listen() {
  DWORD mode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED;
  if (first_instance) mode |= FILE_FLAG_FIRST_PIPE_INSTANCE;
  Handle pipe(calls->create_named_pipe(
      name.c_str(), mode,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
      PIPE_UNLIMITED_INSTANCES, 512, static_cast<DWORD>(max_hand_over_bytes), 0,
      &security.attributes));
  if (!pipe) {
    DWORD error = ::GetLastError();
    if (first_instance && error == ERROR_ACCESS_DENIED)
      return Error{utf8_from_wide(name) + " is served by another program"};
    return Error{system_error("cannot make the pipe " + utf8_from_wide(name), error)};
  }
  first_instance = false;
  auto connection = std::make_unique<Connection>();
  connection->pipe = std::move(pipe);
  connection->io.hEvent = ready.get();
  if (calls->connect_named_pipe(connection->pipe.get(), &connection->io) == 0) {
    DWORD error = ::GetLastError();
    if (error == ERROR_IO_PENDING) {
      connection->busy = true;
    } else if (error != ERROR_PIPE_CONNECTED && error != ERROR_NO_DATA) {
      return Error{system_error("cannot listen on the pipe", error)};
    }
  }
  // A client already here, or one that came and went before the call (ERROR_NO_DATA): no
  // completion will set the event, so it is set now, and `service` takes the connection (or
  // finds nothing to read and drops it) and listens again. A client that leaves at start-up
  // must not leave the instance unguarded.
  if (!connection->busy) ::SetEvent(ready.get());
  listening = std::move(connection);
  return success();
}

void HandOverListener::State::pause_listening(Clock::time_point now) {
  backoff = hand_over_pacing::next_backoff(backoff);
  resume_at = now + backoff;
  wake_at(now, resume_at);
}

// The timer queue and the steady clock are not the same clock: a timer may fire a little before
// `resume_at` by the caller's reading. Such a wake arms the timer again for what is left, or the
// listener would stay deaf for good.
void HandOverListener::State::wake_at(Clock::time_point now, Clock::time_point at) {
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(at - now);
  if (timer != nullptr) ::DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE);
  timer = nullptr;
  if (calls->create_timer_queue_timer(
          &timer, nullptr, [](PVOID event, BOOLEAN) { ::SetEvent(static_cast<HANDLE>(event)); },
          ready.get(), static_cast<DWORD>(std::max<std::int64_t>(wait.count(), 1)), 0,
          WT_EXECUTEONLYONCE) != 0)
    return;
  // Without the timer nothing would ever end the pause: the event loop comes back at once
  // instead, and tries again, rather than never.
  timer = nullptr;
  ::SetEvent(ready.get());
}

bool HandOverListener::State::client_is_owner(const Connection& connection) const {
  ULONG pid = 0;
  return ::GetNamedPipeClientProcessId(connection.pipe.get(), &pid) != 0 &&
         process_runs_as(pid, owner);
}

void HandOverListener::State::take_connection(Clock::time_point now) {
  auto connection = std::move(listening);
  DWORD ignored = 0;
  bool connected = !connection->busy ||
                   ::GetOverlappedResult(connection->pipe.get(), &connection->io, &ignored, FALSE);
  connection->busy = false;
  if (!connected || connections.size() >= max_pending || !client_is_owner(*connection)) return;
  connection->opened = now;
  connections.push_back(std::move(connection));
}

// Moves one connection on by what has completed; says whether anything did. `finished` means
// the connection is over and goes.
bool HandOverListener::State::step(Connection& connection, std::vector<HandOver>& received,
                                   bool& finished) {
  if (connection.busy) {
    if (!done(connection)) return false;
    DWORD count = 0;
    bool ok = ::GetOverlappedResult(connection.pipe.get(), &connection.io, &count, FALSE) != 0;
    connection.busy = false;
    if (connection.answering) {
      // The launch waits for the answer byte; without it, it opens a window of its own, so a
      // hand-over whose answer did not go out (the launch gave up and left) is not acted on.
      if (ok && count == 1 && connection.answered)
        received.push_back(std::move(*connection.answered));
      finished = true;
      return true;
    }
    if (!ok) {
      finished = true;  // the client left before a complete frame
      return true;
    }
    connection.received.append(connection.buffer, count);
    auto progress = frame_progress(connection.received);
    if (progress == FrameProgress::invalid) {
      finished = true;
      return true;
    }
    if (progress == FrameProgress::complete) {
      auto message = decode_hand_over(connection.received);
      if (!message) {
        finished = true;
        return true;
      }
      // Closing the handle afterwards, unlike disconnecting, leaves the byte for the client to
      // read. Overlapped, a write that completes at once still reports through `io`.
      connection.answered = std::move(message).value();
      connection.answering = true;
      if (::WriteFile(connection.pipe.get(), &hand_over_answer, 1, nullptr, &connection.io) != 0 ||
          ::GetLastError() == ERROR_IO_PENDING) {
        connection.busy = true;
      } else {
        finished = true;
      }
      return true;
    }
  }
  if (connection.answering) return false;
  if (::ReadFile(connection.pipe.get(), connection.buffer, sizeof(connection.buffer), nullptr,
                 &connection.io) != 0 ||
      ::GetLastError() == ERROR_IO_PENDING) {
    connection.busy = true;
  } else {
    finished = true;  // the client has gone
  }
  return true;
}

HandOverListener::HandOverListener(std::unique_ptr<State> state) : state_(std::move(state)) {}
HandOverListener::HandOverListener(HandOverListener&&) noexcept = default;
HandOverListener& HandOverListener::operator=(HandOverListener&&) noexcept = default;
HandOverListener::~HandOverListener() = default;

Result<HandOverListener> HandOverListener::open(const std::string& pipe_name, const UserSid& owner,
                                                const ListenerCalls& calls) {
  auto state = std::make_unique<State>();
  state->calls = &calls;
  state->name = wide_from_utf8(pipe_name);
  state->owner = owner;
  if (auto admitted = admit_only(owner, state->security); !admitted) return admitted.error();
  state->ready = Handle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!state->ready) return Error{system_error("cannot make an event", ::GetLastError())};
  if (auto listening = state->listen(); !listening) return listening.error();
  return HandOverListener(std::move(state));
}

HANDLE HandOverListener::ready_event() const { return state_->ready.get(); }

std::size_t HandOverListener::pending() const { return state_->connections.size(); }

std::vector<HandOver> HandOverListener::service(Clock::time_point now) {
  State& state = *state_;
  ::ResetEvent(state.ready.get());

  // Stalled clients go first, so that they cannot keep a real hand-over from being taken.
  auto& connections = state.connections;
  for (std::size_t i = connections.size(); i-- > 0;) {
    if (now - connections[i]->opened <= patience) continue;
    settle(connections[i]);
    connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // Each call started resets the shared event, so passes repeat until one starts nothing: a
  // completion after that pass looked at its call sets the event for the next wake.
  std::vector<HandOver> received;
  for (bool moved = true; moved;) {
    moved = false;
    if (!state.listening) {
      if (now >= state.resume_at) {
        if (state.listen()) {
          state.backoff = std::chrono::milliseconds{0};
          moved = true;
        } else {
          state.pause_listening(now);
        }
      } else {
        state.wake_at(now, state.resume_at);
      }
    } else if (!state.listening->busy || done(*state.listening)) {
      state.take_connection(now);
      moved = true;
    }
    for (std::size_t i = connections.size(); i-- > 0;) {
      bool finished = false;
      moved = state.step(*connections[i], received, finished) || moved;
      if (!finished) continue;
      settle(connections[i]);
      connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return received;
}

}  // namespace pendalo::host::windows
