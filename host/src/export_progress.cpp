/*
 * Builds the one-line progress text a terminal shows while a track renders: each line starts with
 * a carriage return and is padded with spaces to a fixed width, so it overwrites the line before
 * it. progress_cleared blanks that line and returns the cursor to its start.
 */
#include "pendalo/host/export_progress.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pendalo::host {
namespace {

constexpr std::size_t line_width = 48;

std::string padded(std::string text) {
  if (text.size() < line_width) text.append(line_width - text.size(), ' ');
  return "\r" + text;
}

}  // namespace

std::string progress_line(std::uint64_t done, std::uint64_t total, double elapsed_seconds) {
  if (total == 0) return padded("pendalo: rendering");
  done = std::min(done, total);
  // done is clamped to total first, so the percentage stays within 0 to 100; 250 of 1000 gives 25.
  auto percent = static_cast<int>(done * 100 / total);
  char text[line_width + 1];
  if (done == 0 || !(elapsed_seconds > 0)) {
    std::snprintf(text, sizeof text, "pendalo: %d%% rendered", percent);
  } else {
    // The time left scales the elapsed time by the frames still to go per frame done: 30 s for 250
    // of 1000 gives 90 s, shown as 1:30. The cap below keeps it at most 99:59:59.
    double left = elapsed_seconds * static_cast<double>(total - done) / static_cast<double>(done);
    auto seconds = static_cast<long long>(std::ceil(std::min(left, 359999.0)));
    if (seconds >= 3600) {
      std::snprintf(text, sizeof text, "pendalo: %d%% rendered, %lld:%02lld:%02lld left", percent,
                    seconds / 3600, seconds / 60 % 60, seconds % 60);
    } else {
      std::snprintf(text, sizeof text, "pendalo: %d%% rendered, %lld:%02lld left", percent,
                    seconds / 60, seconds % 60);
    }
  }
  return padded(text);
}

std::string progress_cleared() { return padded("") + "\r"; }

}  // namespace pendalo::host
