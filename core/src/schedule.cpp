#include "pendalo/core/schedule.hpp"

#include <cmath>

#include "pendalo/core/pendulum.hpp"

namespace pendalo::core {

namespace {
// Beat indices beyond 2^53 are no longer exact as doubles; nothing real gets there
// (at 300 per minute it takes 57 million years), so the count stops short of it.
constexpr double MAX_EXACT_INDEX = 9007199254740992.0;

bool before(const Schedule& s, std::uint64_t beat, double horizon) noexcept {
  return beat_time(s, beat) < horizon;
}
}  // namespace

Schedule make_schedule(double tempo, double start, std::uint32_t beats_per_bar) noexcept {
  return {start, beat_duration_for(tempo), 0, beats_per_bar == 0 ? 1u : beats_per_bar};
}

double beat_time(const Schedule& s, std::uint64_t beat) noexcept {
  return s.start + s.beat_duration * static_cast<double>(beat);
}

bool is_accented(const Schedule& s, std::uint64_t beat) noexcept {
  return beat % s.beats_per_bar == 0;
}

std::uint64_t beats_due(const Schedule& s, double horizon) noexcept {
  if (!std::isfinite(horizon) || !std::isfinite(s.beat_duration) || !std::isfinite(s.start))
    return 0;
  if (!before(s, s.next_beat, horizon)) return 0;
  // Jump close to the first beat at or past the horizon, then settle it with the same
  // expression the beats are timed with, so a beat exactly on the horizon is never counted.
  const double estimate = std::ceil((horizon - s.start) / s.beat_duration);
  std::uint64_t end = s.next_beat + 1;
  if (estimate > static_cast<double>(end))
    end = static_cast<std::uint64_t>(std::fmin(estimate, MAX_EXACT_INDEX));
  while (end > s.next_beat + 1 && !before(s, end - 1, horizon)) --end;
  while (end < static_cast<std::uint64_t>(MAX_EXACT_INDEX) && before(s, end, horizon)) ++end;
  return end - s.next_beat;
}

void take_beats(Schedule& s, std::uint64_t count, double* out) noexcept {
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t beat = s.next_beat + i;
    out[2 * i] = beat_time(s, beat);
    out[2 * i + 1] = is_accented(s, beat) ? 1.0 : 0.0;
  }
  s.next_beat += count;
}

void shift(Schedule& s, double seconds) noexcept { s.start += seconds; }

}  // namespace pendalo::core
