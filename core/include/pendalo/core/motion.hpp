#pragma once

// The undamped swing of a sounding pendulum: a pure function of time, so frame rate,
// skipped frames and pauses in the caller's clock cannot drift it away from the beats.

namespace pendalo::core {

struct Motion {
  double start;          // seconds on the caller's clock
  double beat_duration;  // seconds; half a period
  double amplitude;      // radians; sign gives the starting side; not clamped
};

Motion make_motion(double tempo, double start, double amplitude) noexcept;

// Rests at the amplitude until start, then amplitude * cos(pi * elapsed / beat): a turning
// point on every beat start + k * beat_duration.
double angle_at(const Motion& motion, double time) noexcept;

}  // namespace pendalo::core
