#pragma once
// What an export from the command line shows on a terminal while the track renders: one line,
// rewritten in place, with the share done and the time left at the pace so far.
#include <cstdint>
#include <string>

namespace pendalo::host {

// "pendalo: 42% rendered, 1:05 left" after a carriage return, padded so that a shorter line
// covers a longer one. `elapsed_seconds` is the time since the first frame was written; the
// time left is shown once some frames have come.
std::string progress_line(std::uint64_t done, std::uint64_t total, double elapsed_seconds);

// Blanks the progress line, so that what is written next starts at the line's beginning.
std::string progress_cleared();

}  // namespace pendalo::host
