#pragma once

#include <cstdint>

// The strike times of one sounding pendulum, each handed out once, with what each strike is.
// Beat k falls at start + k * beat_duration, and its subdivision j of n at
// start + (k + j/n) * beat_duration: computed from the indices, never accumulated, so long runs
// do not drift and beats stay on the swing's turning points.

namespace pendalo::core {

// How a beat sounds. A ball's accent pattern is a list of these; without one, the first beat of
// every bar is strong and the rest are normal.
enum class BeatLevel : std::uint8_t { Silent = 0, Normal = 1, Medium = 2, Strong = 3 };

constexpr std::uint32_t MAX_SUBDIVISION = 8;
constexpr std::uint32_t MAX_PATTERN = 12;

// What is handed out beside each strike's time. Strong and normal beats keep the 1 and 0 that
// marked accented and plain beats before there were levels, so a reader of accents alone still
// reads a strong beat as the accent; silent beats and their subdivisions are not handed out.
constexpr double MARK_STRONG = 1.0;
constexpr double MARK_MEDIUM = 0.5;
constexpr double MARK_NORMAL = 0.0;
constexpr double MARK_SUBDIVISION = -1.0;

struct Schedule {
  double start;          // time of beat 0
  double beat_duration;  // seconds, fixed for the schedule's life
  std::uint64_t next_beat;
  std::uint32_t beats_per_bar;   // never 0
  std::uint32_t subdivision;     // strikes per beat, the beat's own included: 1..8
  std::uint32_t next_part;       // the next strike within next_beat: 0..subdivision - 1
  std::uint32_t pattern_length;  // 0: the bar rule above; else 1..12 beats
  std::uint32_t pattern;         // two bits a beat (a BeatLevel), beat 0 of the bar lowest
};

Schedule make_schedule(double tempo, double start, std::uint32_t beats_per_bar) noexcept;

// Sets the subdivision (0 counts as 1, above 8 as 8) and the accent pattern (length above 12
// counts as 12; bits past the length are ignored) from the next strike not handed out. A
// subdivision changed within a beat goes on from the first new strike not earlier in the beat
// than the strikes handed out, so none is handed out twice.
void set_rhythm(Schedule& schedule, std::uint32_t subdivision, std::uint32_t pattern_length,
                std::uint32_t pattern) noexcept;

double beat_time(const Schedule& schedule, std::uint64_t beat) noexcept;
double strike_time(const Schedule& schedule, std::uint64_t beat, std::uint32_t part) noexcept;
BeatLevel beat_level(const Schedule& schedule, std::uint64_t beat) noexcept;

// How many beats from next_beat fall before the horizon (a beat exactly on it waits).
// A non-finite horizon or beat duration has no due beats: the loop it implies never ends.
std::uint64_t beats_due(const Schedule& schedule, double horizon) noexcept;

// How many strikes from (next_beat, next_part) fall before the horizon, silent ones included:
// the most take_strikes can write for it.
std::uint64_t strikes_due(const Schedule& schedule, double horizon) noexcept;

// Moves past `count` strikes, writing the sounding ones as (time, mark) pairs into out, which
// holds 2 * count doubles. Gives the number of pairs written.
std::uint64_t take_strikes(Schedule& schedule, std::uint64_t count, double* out) noexcept;

// Moves every strike not yet handed out by `seconds`; the bar position is kept.
void shift(Schedule& schedule, double seconds) noexcept;

}  // namespace pendalo::core
