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

double mark(BeatLevel level, std::uint32_t part) noexcept {
  if (part > 0) return MARK_SUBDIVISION;
  switch (level) {
    case BeatLevel::Strong:
      return MARK_STRONG;
    case BeatLevel::Medium:
      return MARK_MEDIUM;
    default:
      return MARK_NORMAL;
  }
}
}  // namespace

Schedule make_schedule(double tempo, double start, std::uint32_t beats_per_bar) noexcept {
  return {start, beat_duration_for(tempo), 0, beats_per_bar == 0 ? 1u : beats_per_bar, 1, 0, 0, 0};
}

void set_rhythm(Schedule& s, std::uint32_t subdivision, std::uint32_t pattern_length,
                std::uint32_t pattern) noexcept {
  const std::uint32_t n =
      subdivision == 0 ? 1u : (subdivision > MAX_SUBDIVISION ? MAX_SUBDIVISION : subdivision);
  const std::uint32_t length = pattern_length > MAX_PATTERN ? MAX_PATTERN : pattern_length;
  s.pattern_length = length;
  s.pattern = length == 0 ? 0u : pattern & ((1u << (2 * length)) - 1u);
  if (n == s.subdivision) return;
  // The first strike of the new grid at or after the point in the beat reached so far.
  const std::uint32_t part = (s.next_part * n + s.subdivision - 1) / s.subdivision;
  s.subdivision = n;
  s.next_part = part;
  if (part >= n) {
    s.next_part = 0;
    ++s.next_beat;
  }
}

double beat_time(const Schedule& s, std::uint64_t beat) noexcept {
  return s.start + s.beat_duration * static_cast<double>(beat);
}

// Part 0 adds exactly nothing, so a beat's strike time is its beat time to the bit.
double strike_time(const Schedule& s, std::uint64_t beat, std::uint32_t part) noexcept {
  return s.start +
         s.beat_duration * (static_cast<double>(beat) +
                            static_cast<double>(part) / static_cast<double>(s.subdivision));
}

BeatLevel beat_level(const Schedule& s, std::uint64_t beat) noexcept {
  if (s.pattern_length == 0)
    return beat % s.beats_per_bar == 0 ? BeatLevel::Strong : BeatLevel::Normal;
  const auto at = static_cast<std::uint32_t>(beat % s.pattern_length);
  return static_cast<BeatLevel>((s.pattern >> (2 * at)) & 3u);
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

// Strike times never fall within a beat or from one beat's last strike to the next beat, so
// the strikes due are every strike of the beats before the last due beat and a run of the
// last one's.
std::uint64_t strikes_due(const Schedule& s, double horizon) noexcept {
  if (!(strike_time(s, s.next_beat, s.next_part) < horizon)) return 0;
  const std::uint64_t beats = beats_due(s, horizon);
  if (beats == 0) return 0;  // a non-finite start or beat: nothing, as for beats
  const std::uint64_t last = s.next_beat + beats - 1;
  std::uint32_t parts = 1;
  while (parts < s.subdivision && strike_time(s, last, parts) < horizon) ++parts;
  return (last * s.subdivision + parts) - (s.next_beat * s.subdivision + s.next_part);
}

std::uint64_t take_strikes(Schedule& s, std::uint64_t count, double* out) noexcept {
  std::uint64_t written = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const BeatLevel level = beat_level(s, s.next_beat);
    if (level != BeatLevel::Silent) {
      out[2 * written] = strike_time(s, s.next_beat, s.next_part);
      out[2 * written + 1] = mark(level, s.next_part);
      ++written;
    }
    if (++s.next_part == s.subdivision) {
      s.next_part = 0;
      ++s.next_beat;
    }
  }
  return written;
}

void shift(Schedule& s, double seconds) noexcept { s.start += seconds; }

}  // namespace pendalo::core
