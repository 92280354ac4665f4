#include "pendalo/host/focus_policy.hpp"

namespace pendalo::host {

void answerHandOver(const WindowOps* mainWindow) {
  if (mainWindow == nullptr) return;
  WindowState state = mainWindow->state();
  if (state.visible && !state.minimised && !state.foreground) mainWindow->bringForward();
}

}  // namespace pendalo::host
