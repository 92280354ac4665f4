#pragma once
// The system's error codes as the page tells failures apart: the player can free space or pick
// another folder, so those two are named; anything else is only reported.
#include "pendalo/host/page_files.hpp"

namespace pendalo::host::windows {

// What a failed create, write, flush or rename of `code` means to the player.
FileFailure write_failure(unsigned long code);

// The failure of `code` with the system's own words, `what` first ("write: …").
FileError file_error(const char* what, unsigned long code);

}  // namespace pendalo::host::windows
