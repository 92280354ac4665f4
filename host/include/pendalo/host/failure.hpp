#pragma once
#include <ostream>
#include <string>
#include <string_view>

#include "pendalo/host/result.hpp"

namespace pendalo::host {

inline constexpr int failure_exit_status = 101;

// Writes "error while running Pendalo: <description>" and gives the exit status to end with.
int report_failure(const Error& error, std::ostream& out);

// The one line a program started without single-instance protection writes on standard error.
std::string unguarded_notice(std::string_view reason);

}  // namespace pendalo::host
