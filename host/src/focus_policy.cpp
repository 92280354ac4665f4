#include "pendalo/host/focus_policy.hpp"

namespace pendalo::host {

void answer_hand_over(const WindowOps* main_window) {
  if (main_window == nullptr) return;
  WindowState state = main_window->state();
  if (state.visible && !state.minimised && !state.foreground) main_window->bring_forward();
}

}  // namespace pendalo::host
