#pragma once
// What the portable start-up asks of the operating system besides the single-instance guard.
// Each host/platform/<os>/ answers it; nothing in host/src calls the system itself.
#include <string>

namespace pendalo::host::platform {

// The process's working directory, handed over to a running instance; empty when unreadable.
std::string working_directory();

// The user's home folder from the system's user database, for when HOME is unset; empty when
// there is none.
std::string user_home();

}  // namespace pendalo::host::platform
