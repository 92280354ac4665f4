#pragma once

// The pendulum model: units, the tempo range, and the mappings between swing angle, tempo
// and beat duration on which the instrument rests. Pure functions, no state.

namespace pendalo::core {

inline constexpr double TEMPO_MIN = 1.0;
inline constexpr double TEMPO_MAX = 300.0;
inline constexpr double TEMPO_SPAN = 299.0;
// The double nearest pi/3. pi/3 computed in doubles is one ulp lower, and then the angle for
// tempo 300 would not map back to exactly 300.
inline constexpr double FULL_TEMPO_ANGLE = 1.0471975511965979;
inline constexpr double ANGLE_LIMIT = 1.5707963267948966;
inline constexpr double PI = 3.141592653589793;
inline constexpr double SECONDS_PER_MINUTE = 60.0;

struct Point {
  double x;
  double y;
};

struct AngleAndTempo {
  double angle;  // clamped to +-ANGLE_LIMIT
  double tempo;  // from the unclamped angle
};

double clamp_tempo(double tempo) noexcept;
double beat_duration_for(double tempo) noexcept;
double tempo_from_angle(double angle) noexcept;
// Magnitude only: the caller chooses the side.
double angle_from_tempo(double tempo) noexcept;
Point anchor_position(Point pivot, double length, double angle) noexcept;
AngleAndTempo angle_from_point(Point pivot, Point point) noexcept;
double length_from_point(Point pivot, Point point, double shortest, double longest) noexcept;

}  // namespace pendalo::core
