#pragma once
#include "pendalo/host/backend.hpp"

namespace pendalo::host {

// The first instance's answer to a hand-over: the window comes forward only when it is shown,
// not minimised and not already in front; a minimised or hidden window stays so.
void answerHandOver(const WindowOps* mainWindow);

}  // namespace pendalo::host
