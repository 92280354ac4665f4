#pragma once
// What a window backend's event loop watches so that the running instance hears a hand-over
// without a thread of its own: a readable descriptor on POSIX, a waitable event handle on
// Windows. Only the platform layer and the backend of the same system look inside; the portable
// part passes it on untouched.
#include <cstdint>

namespace pendalo::host {

struct WakeHandle {
  std::intptr_t native;
};

}  // namespace pendalo::host
