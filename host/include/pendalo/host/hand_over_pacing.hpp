#pragma once
// How a running instance paces the launches that hand over to it, the same on every platform:
// how many it serves at once, how long one may take to send its frame, and how long listening
// stops when the system refuses another connection (out of descriptors or pipe instances). The
// time a connection is given is the time a launch waits for its answer: a launch that has given
// up and opened its own window must not also have its hand-over acted on. The
// pause doubles while the refusals go on, so a refusal that persists cannot keep the event loop
// spinning, and is capped so that listening comes back soon after it ends.
#include <algorithm>
#include <chrono>
#include <cstddef>

namespace pendalo::host::hand_over_pacing {

inline constexpr std::size_t max_pending = 8;
// How long a launch waits for the answer before it opens a window of its own.
inline constexpr std::chrono::milliseconds answer_wait{1500};
// How long the running instance holds a connection that has not yet sent a whole frame; never
// longer than the launch waits, and measured from when the listener takes the connection, which
// is never earlier than when the launch made it.
inline constexpr std::chrono::milliseconds patience = answer_wait;
inline constexpr std::chrono::milliseconds first_backoff{100};
inline constexpr std::chrono::milliseconds max_backoff{1600};

// The pause after a refusal, given the last one (zero once a connection has been taken again).
constexpr std::chrono::milliseconds next_backoff(std::chrono::milliseconds last) {
  return last.count() <= 0 ? first_backoff : std::min(last * 2, max_backoff);
}

}  // namespace pendalo::host::hand_over_pacing
