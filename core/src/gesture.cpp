/*
 * Tracks one pendulum ball through press, drag and release as a state machine: on_down, on_move
 * and on_up step it through its phases in that order and each returns the event its transition
 * raised. While pulled, the pointer sets the ball's length, angle and tempo, and releasing a pull
 * starts it sounding. Dragging into a band near the bottom arms deletion, and dragging a swinging
 * ball far below its anchor stops it.
 */
#include "pendalo/core/gesture.hpp"

#include <cmath>

#include "pendalo/core/clamp.hpp"
#include "pendalo/core/pendulum.hpp"

namespace pendalo::core {

namespace {

struct LengthLimits {
  double shortest;
  double longest;
};

// A NaN limit takes the other's value and a shortest above longest drops to it, so the clamp gets
// ordered bounds; e.g. (NaN, 300) and (400, 300) both give (300, 300).
LengthLimits sound_limits(double shortest, double longest) noexcept {
  if (std::isnan(shortest)) shortest = longest;
  if (std::isnan(longest)) longest = shortest;
  if (shortest > longest) shortest = longest;
  return {shortest, longest};
}

Point pivot_of(const Gesture& g) noexcept { return {g.pivot_x, g.pivot_y}; }

void pull(Gesture& g, double x, double y) noexcept {
  const Point p{x, y};
  g.length = length_from_point(pivot_of(g), p, g.min_length, g.max_length);
  const AngleAndTempo at = angle_from_point(pivot_of(g), p);
  g.angle = at.angle;
  g.bpm = at.tempo;
}

// Unless repositioning, a pointer more than stop_distance below the anchor stops a swinging or
// held ball. Otherwise only a held ball turns into a pull, once the pointer leaves the grab radius
// and, unless repositioning, has not moved down from the press.
GestureEvent move_held_swinging(Gesture& g, double x, double y) noexcept {
  if (!g.reposition && y - anchor_y(g) > g.stop_distance) {
    g.phase = GesturePhase::Caught;
    g.sounding = false;
    return GestureEvent::Stopped;
  }
  if (g.phase == GesturePhase::Swinging) return GestureEvent::None;
  if (!(std::hypot(x - g.down_x, y - g.down_y) > g.grab_radius)) return GestureEvent::None;
  if (y > g.down_y && !g.reposition) return GestureEvent::None;
  g.phase = GesturePhase::Pulling;
  g.sounding = false;
  pull(g, x, y);
  return GestureEvent::Pulled;
}

}  // namespace

Gesture make_gesture(const GestureGeometry& geo) noexcept {
  const LengthLimits limits = sound_limits(geo.min_length, geo.max_length);
  Gesture g{};
  g.pivot_x = geo.pivot_x;
  g.pivot_y = geo.pivot_y;
  g.down_x = 0.0;
  g.down_y = 0.0;
  g.length = clamp(geo.length, limits.shortest, limits.longest);
  g.angle = 0.0;
  g.bpm = TEMPO_MIN;
  g.stop_distance = geo.stop_distance;
  g.min_length = limits.shortest;
  g.max_length = limits.longest;
  g.height = geo.height;
  g.delete_margin = geo.delete_margin;
  g.grab_radius = geo.grab_radius;
  g.delete_proximity = 0.0;
  g.phase = GesturePhase::Resting;
  g.sounding = false;
  g.reposition = false;
  return g;
}

// The press point is kept for the grab radius test in move_held_swinging.
GestureEvent on_down(Gesture& g, double x, double y) noexcept {
  g.delete_proximity = 0.0;
  g.down_x = x;
  g.down_y = y;
  switch (g.phase) {
    case GesturePhase::Resting:
      g.phase = GesturePhase::Pressed;
      return GestureEvent::Grabbed;
    case GesturePhase::Swinging:
      g.phase = GesturePhase::HeldSwinging;
      return GestureEvent::Grabbed;
    default:
      return GestureEvent::None;
  }
}

GestureEvent on_move(Gesture& g, double x, double y) noexcept {
  if (g.phase == GesturePhase::Resting) return GestureEvent::None;

  // Proximity rises linearly from 0 at ramp_top to 1 one delete_margin lower; e.g. height 800,
  // offset 40, margin 100 gives ramp_top 660, so y 710 reads 0.5. Any phase but Resting can arm
  // deletion, Caught included.
  const double ramp_top = g.height - DELETE_BAND_OFFSET - g.delete_margin;
  g.delete_proximity = clamp((y - ramp_top) / g.delete_margin, 0.0, 1.0);
  if (g.delete_proximity >= DELETE_ARM_LEVEL) {
    if (g.phase == GesturePhase::Deleting) return GestureEvent::None;
    g.phase = GesturePhase::Deleting;
    return GestureEvent::DeleteArmed;
  }

  switch (g.phase) {
    case GesturePhase::Pressed:
    case GesturePhase::Pulling:
      g.phase = GesturePhase::Pulling;
      pull(g, x, y);
      return GestureEvent::Pulled;
    case GesturePhase::Swinging:
    case GesturePhase::HeldSwinging:
      return move_held_swinging(g, x, y);
    case GesturePhase::Deleting:
      // Leaving the zone only restores the handling; the next move pulls.
      g.phase = g.sounding ? GesturePhase::HeldSwinging : GesturePhase::Pulling;
      return GestureEvent::DeleteDisarmed;
    case GesturePhase::Caught:
    case GesturePhase::Resting:
      break;
  }
  return GestureEvent::None;
}

// Releasing in the deletion zone deletes the ball whatever it was doing; releasing a held swing
// keeps it sounding.
GestureEvent on_up(Gesture& g) noexcept {
  g.delete_proximity = 0.0;
  switch (g.phase) {
    case GesturePhase::Pressed:
      g.phase = GesturePhase::Resting;
      return GestureEvent::Released;
    case GesturePhase::Pulling:
      g.phase = GesturePhase::Swinging;
      g.sounding = true;
      return GestureEvent::Started;
    case GesturePhase::HeldSwinging:
      g.phase = GesturePhase::Swinging;
      return GestureEvent::None;
    case GesturePhase::Caught:
      g.phase = GesturePhase::Resting;
      return GestureEvent::None;
    case GesturePhase::Deleting:
      g.phase = GesturePhase::Resting;
      g.sounding = false;
      return GestureEvent::Deleted;
    case GesturePhase::Resting:
    case GesturePhase::Swinging:
      break;
  }
  return GestureEvent::None;
}

void set_angle(Gesture& g, double angle) noexcept {
  g.angle = clamp(angle, -ANGLE_LIMIT, ANGLE_LIMIT);
}

// The new angle keeps the old side: a ball at -0.2 stays on the left, and an angle of zero counts
// as the right.
void set_tempo(Gesture& g, double tempo) noexcept {
  const bool left = g.angle < 0.0;
  g.bpm = clamp_tempo(tempo);
  const double magnitude = angle_from_tempo(tempo);
  g.angle = left ? -magnitude : magnitude;
}

void set_reposition(Gesture& g, bool reposition) noexcept { g.reposition = reposition; }

void start(Gesture& g) noexcept {
  g.phase = GesturePhase::Swinging;
  g.sounding = true;
}

// Angle 0 puts the anchor straight below the pivot, at larger y, with positive angles towards
// larger x.
double anchor_x(const Gesture& g) noexcept { return g.pivot_x + g.length * std::sin(g.angle); }
double anchor_y(const Gesture& g) noexcept { return g.pivot_y + g.length * std::cos(g.angle); }

}  // namespace pendalo::core
