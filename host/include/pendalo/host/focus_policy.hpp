#pragma once
#include "pendalo/host/backend.hpp"

namespace pendalo::host {

// The first instance's answer to a hand-over: the window comes forward only when it is shown,
// not minimised and not already in front; a minimised or hidden window stays so.
void answer_hand_over(const WindowOps* main_window);

}  // namespace pendalo::host
