#pragma once

#include <cstdint>

// The beat times of one sounding pendulum, each handed out once, with the first beat of every
// bar marked. Beat k falls at start + k * beat_duration: computed from the index, never
// accumulated, so long runs do not drift and beats stay on the swing's turning points.

namespace pendalo::core {

struct Schedule {
  double start;          // time of beat 0
  double beat_duration;  // seconds, fixed for the schedule's life
  std::uint64_t next_beat;
  std::uint32_t beats_per_bar;  // never 0
};

Schedule make_schedule(double tempo, double start, std::uint32_t beats_per_bar) noexcept;

double beat_time(const Schedule& schedule, std::uint64_t beat) noexcept;
bool is_accented(const Schedule& schedule, std::uint64_t beat) noexcept;

// How many beats from next_beat fall before the horizon (a beat exactly on it waits).
// A non-finite horizon or beat duration has no due beats: the loop it implies never ends.
std::uint64_t beats_due(const Schedule& schedule, double horizon) noexcept;

// Writes `count` beats from next_beat as (time, accent 1.0/0.0) pairs into out, which holds
// 2 * count doubles, and moves next_beat past them.
void take_beats(Schedule& schedule, std::uint64_t count, double* out) noexcept;

// Moves every beat not yet handed out by `seconds`; the bar position is kept.
void shift(Schedule& schedule, double seconds) noexcept;

}  // namespace pendalo::core
