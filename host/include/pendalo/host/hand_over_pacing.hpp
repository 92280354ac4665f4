#pragma once
// How a running instance paces the launches that hand over to it, the same on every platform:
// how many it serves at once, how long one may take to send its frame, and how long listening
// stops when the system refuses another connection (out of descriptors or pipe instances). The
// pause doubles while the refusals go on, so a refusal that persists cannot keep the event loop
// spinning, and is capped so that listening comes back soon after it ends.
#include <algorithm>
#include <chrono>
#include <cstddef>

namespace pendalo::host::hand_over_pacing {

inline constexpr std::size_t max_pending = 8;
inline constexpr std::chrono::milliseconds patience{2000};
inline constexpr std::chrono::milliseconds first_backoff{100};
inline constexpr std::chrono::milliseconds max_backoff{1600};

// The pause after a refusal, given the last one (zero once a connection has been taken again).
constexpr std::chrono::milliseconds next_backoff(std::chrono::milliseconds last) {
  return last.count() <= 0 ? first_backoff : std::min(last * 2, max_backoff);
}

}  // namespace pendalo::host::hand_over_pacing
