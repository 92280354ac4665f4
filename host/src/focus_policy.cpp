/*
 * Answers a hand-over by raising the main window when it is shown but not in front; otherwise it
 * passes a non-empty token to end_startup. A null window is ignored.
 */
#include "pendalo/host/focus_policy.hpp"

namespace pendalo::host {

void answer_hand_over(const WindowOps* main_window, std::string_view activation_token) {
  if (main_window == nullptr) return;
  WindowState state = main_window->state();
  if (state.visible && !state.minimised && !state.foreground) {
    main_window->bring_forward(activation_token);
  } else if (!activation_token.empty()) {
    main_window->end_startup(activation_token);
  }
}

}  // namespace pendalo::host
