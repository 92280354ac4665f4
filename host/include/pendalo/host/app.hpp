#pragma once
#include <string>
#include <vector>

namespace pendalo::host {

// The whole program: deep-link intake, single-instance check, window and event loop. Returns
// the exit status.
int run_app(const std::vector<std::string>& args);

}  // namespace pendalo::host
