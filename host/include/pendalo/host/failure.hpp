#pragma once
#include <ostream>

#include "pendalo/host/result.hpp"

namespace pendalo::host {

inline constexpr int failure_exit_status = 101;

// Writes "error while running Pendalo: <description>" and gives the exit status to end with.
int report_failure(const Error& error, std::ostream& out);

}  // namespace pendalo::host
