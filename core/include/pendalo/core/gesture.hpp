#pragma once

#include <cstdint>

// The per-pendulum state machine that turns a pointer's down, moves and up into the thread
// length, angle and tempo, and decides when the ball starts, is caught, re-pulled or deleted.

namespace pendalo::core {

enum class GesturePhase : std::uint8_t {
  Resting = 0,
  Pressed = 1,
  Pulling = 2,
  Swinging = 3,
  HeldSwinging = 4,
  Caught = 5,
  Deleting = 6,
};

enum class GestureEvent : std::int32_t {
  None = 0,
  Grabbed = 1,
  Pulled = 2,
  Released = 3,
  Started = 4,
  Stopped = 5,
  DeleteArmed = 6,
  DeleteDisarmed = 7,
  Deleted = 8,
};

inline constexpr double DELETE_BAND_OFFSET = 64.0;
inline constexpr double DELETE_ARM_LEVEL = 0.02;

struct Gesture {
  double pivot_x;
  double pivot_y;
  double down_x;
  double down_y;
  double length;
  double angle;
  double bpm;
  double stop_distance;
  double min_length;
  double max_length;
  double height;
  double delete_margin;
  double grab_radius;
  double delete_proximity;
  GesturePhase phase;
  bool sounding;
  bool reposition;
};

struct GestureGeometry {
  double pivot_x;
  double pivot_y;
  double length;
  double stop_distance;
  double min_length;
  double max_length;
  double height;
  double delete_margin;
  double grab_radius;
};

// A shortest length above the longest is raised to the longest, and a NaN limit gives way
// to the other one (both NaN: lengths are not limited), so the pull's clamp stays sound.
Gesture make_gesture(const GestureGeometry& geometry) noexcept;

GestureEvent on_down(Gesture& g, double x, double y) noexcept;
GestureEvent on_move(Gesture& g, double x, double y) noexcept;
GestureEvent on_up(Gesture& g) noexcept;

void set_angle(Gesture& g, double angle) noexcept;
void set_tempo(Gesture& g, double tempo) noexcept;
void set_reposition(Gesture& g, bool reposition) noexcept;
void start(Gesture& g) noexcept;

double anchor_x(const Gesture& g) noexcept;
double anchor_y(const Gesture& g) noexcept;

}  // namespace pendalo::core
