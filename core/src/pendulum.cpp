/*
 * Converts between a pendulum's swing angle, tempo and beat duration, and from a pointer position
 * to the angle and length it sets.
 */
#include "pendalo/core/pendulum.hpp"

#include <cmath>

#include "pendalo/core/clamp.hpp"

namespace pendalo::core {

double clamp_tempo(double tempo) noexcept { return clamp(tempo, TEMPO_MIN, TEMPO_MAX); }

double beat_duration_for(double tempo) noexcept { return SECONDS_PER_MINUTE / clamp_tempo(tempo); }

// Tempo grows with the square of the angle's share of FULL_TEMPO_ANGLE, so half that angle gives
// TEMPO_MIN plus a quarter of TEMPO_SPAN; angle_from_tempo inverts it with the square root.
double tempo_from_angle(double angle) noexcept {
  const double r = clamp(std::fabs(angle) / FULL_TEMPO_ANGLE, 0.0, 1.0);
  return r * r * TEMPO_SPAN + TEMPO_MIN;
}

double angle_from_tempo(double tempo) noexcept {
  const double q = (clamp_tempo(tempo) - TEMPO_MIN) / TEMPO_SPAN;
  return std::sqrt(q) * FULL_TEMPO_ANGLE;
}

Point anchor_position(Point pivot, double length, double angle) noexcept {
  return {pivot.x + length * std::sin(angle), pivot.y + length * std::cos(angle)};
}

AngleAndTempo angle_from_point(Point pivot, Point point) noexcept {
  const double dx = point.x - pivot.x;
  const double dy = point.y - pivot.y;
  // Measures the angle from straight down (+y), positive towards +x, then wraps it into [-PI, PI]
  // before clamping.
  double t = PI / 2.0 - std::atan2(dy, dx);
  while (t > PI) t -= 2.0 * PI;
  while (t < -PI) t += 2.0 * PI;
  return {clamp(t, -ANGLE_LIMIT, ANGLE_LIMIT), tempo_from_angle(t)};
}

double length_from_point(Point pivot, Point point, double shortest, double longest) noexcept {
  return clamp(std::hypot(point.x - pivot.x, point.y - pivot.y), shortest, longest);
}

}  // namespace pendalo::core
