#pragma once
#include <string_view>

#include "pendalo/host/backend.hpp"

namespace pendalo::host {

// The first instance's answer to a hand-over: the window comes forward only when it is shown,
// not minimised and not already in front; a minimised or hidden window stays so. The launch's
// activation token goes with the request to come forward; otherwise it only ends the
// launcher's startup sequence.
void answer_hand_over(const WindowOps* main_window, std::string_view activation_token);

}  // namespace pendalo::host
