/*
 * Tests the pointer state machine of the pendulum. make_gesture builds a Gesture from a
 * GestureGeometry. on_down, on_move and on_up each step its phase and return one GestureEvent,
 * while set_tempo, set_angle, set_reposition and start change it outside any press. A press must
 * come before a move can pull, and each later move re-aims the angle, length and tempo from where
 * the pointer sits relative to the pivot.
 */
#include "pendalo/core/gesture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pendalo/core/pendulum.hpp"

namespace pendalo::core {
namespace {

using P = GesturePhase;
using E = GestureEvent;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A 1280 x 800 stage: pivot above the top edge, lengths 160..600, delete ramp 112 px.
GestureGeometry stage(double length = 300) {
  // Taking the first two values as the pivot (640, -24), a length of 176 puts the anchor at y 152,
  // as the first test checks; 160 and 600 clamp 50 and 5000.
  return {640, -24, length, 128, 160, 600, 800, 112, 16};
}

// Sets phase and sounding straight on the struct, so a table row can start in a phase that would
// otherwise take a sequence of calls to reach.
Gesture in_phase(P phase, bool sounding = false) {
  Gesture g = make_gesture(stage());
  g.phase = phase;
  g.sounding = sounding;
  return g;
}

TEST(Gesture, ANewGestureRestsStraightBelowItsPivot) {
  const Gesture g = make_gesture(stage(176));
  EXPECT_EQ(g.phase, P::Resting);
  EXPECT_FALSE(g.sounding);
  EXPECT_EQ(g.angle, 0);
  EXPECT_EQ(g.bpm, 1);
  EXPECT_EQ(g.delete_proximity, 0);
  EXPECT_EQ(g.length, 176);
  EXPECT_EQ(anchor_x(g), 640);
  EXPECT_EQ(anchor_y(g), 152);
  EXPECT_EQ(make_gesture(stage(50)).length, 160);
  EXPECT_EQ(make_gesture(stage(5000)).length, 600);
}

// Broken limits collapse to one value. Crossed limits (200 over 100) both become the lower one,
// and a NaN limit takes the other's value. Creation and a later pull both stay pinned there.
TEST(Gesture, UnsoundLengthLimitsStayUsable) {
  struct Case {
    double shortest, longest, length, expected_min, expected_max;
  };
  for (const Case c :
       {Case{200, 100, 150, 100, 100}, {NaN, 300, 500, 300, 300}, {100, NaN, 50, 100, 100}}) {
    GestureGeometry geo = stage(c.length);
    geo.min_length = c.shortest;
    geo.max_length = c.longest;
    Gesture g = make_gesture(geo);
    EXPECT_EQ(g.min_length, c.expected_min);
    EXPECT_EQ(g.max_length, c.expected_max);
    EXPECT_EQ(g.length, c.expected_max);
    on_down(g, 640, 200);
    // Unclamped, this pointer would sit hypot(60, 424) ≈ 428 from the pivot.
    EXPECT_EQ(on_move(g, 700, 400), E::Pulled);
    EXPECT_EQ(g.length, c.expected_max);
  }
  GestureGeometry both = stage(250);
  both.min_length = NaN;
  both.max_length = NaN;
  Gesture g = make_gesture(both);
  on_down(g, 640, 200);
  // With both limits NaN nothing clamps: (640, 276) lies 300 straight below the pivot, whatever
  // the 250 asked for.
  on_move(g, 640, 276);
  EXPECT_EQ(g.length, 300);  // no limits: the pointer's distance
}

// on_down grabs only from Resting and Swinging. Every phase still records the press point and
// clears the delete proximity.
TEST(Gesture, OnDownTable) {
  struct Case {
    P before, after;
    E event;
  };
  for (const Case c : {Case{P::Resting, P::Pressed, E::Grabbed},
                       {P::Pressed, P::Pressed, E::None},
                       {P::Pulling, P::Pulling, E::None},
                       {P::Swinging, P::HeldSwinging, E::Grabbed},
                       {P::HeldSwinging, P::HeldSwinging, E::None},
                       {P::Caught, P::Caught, E::None},
                       {P::Deleting, P::Deleting, E::None}}) {
    SCOPED_TRACE(static_cast<int>(c.before));
    Gesture g = in_phase(c.before);
    g.delete_proximity = 0.5;
    EXPECT_EQ(on_down(g, 12, 34), c.event);
    EXPECT_EQ(g.phase, c.after);
    EXPECT_EQ(g.delete_proximity, 0);
    EXPECT_EQ(g.down_x, 12);
    EXPECT_EQ(g.down_y, 34);
  }
}

// Each row shows how a release ends its phase. Only a pull starts the sound and only a delete
// stops it, and every row clears the proximity.
TEST(Gesture, OnUpTable) {
  struct Case {
    P before;
    bool sounding;
    P after;
    bool sounding_after;
    E event;
  };
  for (const Case c : {Case{P::Resting, false, P::Resting, false, E::None},
                       {P::Resting, true, P::Resting, true, E::None},
                       {P::Pressed, false, P::Resting, false, E::Released},
                       {P::Pulling, false, P::Swinging, true, E::Started},
                       {P::Swinging, true, P::Swinging, true, E::None},
                       {P::HeldSwinging, true, P::Swinging, true, E::None},
                       {P::Caught, false, P::Resting, false, E::None},
                       {P::Deleting, true, P::Resting, false, E::Deleted}}) {
    SCOPED_TRACE(static_cast<int>(c.before));
    Gesture g = in_phase(c.before, c.sounding);
    g.delete_proximity = 0.5;
    EXPECT_EQ(on_up(g), c.event);
    EXPECT_EQ(g.phase, c.after);
    EXPECT_EQ(g.sounding, c.sounding_after);
    EXPECT_EQ(g.delete_proximity, 0);
  }
}

// The pointer at (940, 276) is 300 right of and 300 below the pivot. That gives an angle of pi/4,
// a length of about 424.3, and 169.1875 bpm, the tempo for 45 degrees.
TEST(Gesture, PullFollowsThePointer) {
  Gesture g = make_gesture(stage());
  EXPECT_EQ(on_move(g, 900, 300), E::None);  // resting: nothing changes
  EXPECT_EQ(g.length, 300);
  EXPECT_EQ(g.angle, 0);
  on_down(g, 640, 276);
  EXPECT_EQ(on_move(g, 640 + 300, -24 + 300), E::Pulled);  // no threshold
  EXPECT_EQ(g.phase, P::Pulling);
  EXPECT_NEAR(g.angle, PI / 4, 1e-12);
  EXPECT_NEAR(g.bpm, 169.1875, 1e-9);
  EXPECT_NEAR(g.length, std::hypot(300, 300), 1e-9);
  EXPECT_EQ(on_up(g), E::Started);
  EXPECT_TRUE(g.sounding);
}

// Proximity rises linearly over the 112 px from y 624 to 736 and is clamped outside that span: 680
// is 56 px in, so 0.5.
TEST(Gesture, DeleteProximityRampsOverTheMarginAboveTheBottomBand) {
  struct Case {
    double y, proximity;
  };
  for (const Case c : {Case{0, 0}, {624, 0}, {680, 0.5}, {736, 1}, {5000, 1}}) {
    Gesture g = in_phase(P::Pulling);
    on_move(g, 640, c.y);
    EXPECT_DOUBLE_EQ(g.delete_proximity, c.proximity) << c.y;
  }
  Gesture below = in_phase(P::Pulling);
  // 626.2 is 2.2/112 ≈ 0.0196 in and still pulls; 626.25 is 2.25/112 ≈ 0.0201 in and arms.
  EXPECT_EQ(on_move(below, 640, 626.2), E::Pulled);
  EXPECT_EQ(on_move(below, 640, 626.25), E::DeleteArmed);
}

TEST(Gesture, DeletePathsArmDisarmAndDelete) {
  Gesture g = make_gesture(stage());
  EXPECT_EQ(on_down(g, 640, 276), E::Grabbed);
  EXPECT_EQ(on_move(g, 640, 700), E::DeleteArmed);
  // Once armed, further moves inside the zone report nothing.
  EXPECT_EQ(on_move(g, 640, 720), E::None);
  EXPECT_EQ(on_up(g), E::Deleted);
  EXPECT_EQ(g.phase, P::Resting);
  EXPECT_FALSE(g.sounding);

  // Leaving the zone restores the handling without pulling; the next move pulls.
  Gesture held = in_phase(P::Swinging, true);
  on_down(held, 640, 276);
  EXPECT_EQ(on_move(held, 640, 700), E::DeleteArmed);
  EXPECT_TRUE(held.sounding);
  const double length = held.length;
  // Backing out returns to HeldSwinging with the ball's old length, not one measured from the
  // pointer.
  EXPECT_EQ(on_move(held, 640, 200), E::DeleteDisarmed);
  EXPECT_EQ(held.phase, P::HeldSwinging);
  EXPECT_EQ(held.length, length);

  Gesture caught = in_phase(P::Caught, false);
  on_move(caught, 640, 700);
  // A caught ball backed out of the zone becomes a pull, not Caught again.
  EXPECT_EQ(on_move(caught, 640, 200), E::DeleteDisarmed);
  EXPECT_EQ(caught.phase, P::Pulling);
  EXPECT_EQ(on_move(caught, 700, 300), E::Pulled);
}

// A swinging ball pressed at its anchor, grab radius 10, stop distance 100.
Gesture held_at_anchor(bool reposition) {
  GestureGeometry geo = stage(300);
  geo.stop_distance = 100;
  geo.grab_radius = 10;
  Gesture g = make_gesture(geo);
  // start sets the ball swinging and sounding, so the press at the anchor makes it HeldSwinging.
  start(g);
  set_reposition(g, reposition);
  on_down(g, anchor_x(g), anchor_y(g));
  return g;
}

// Without reposition, a move more than 10 up or sideways re-pulls and silences the ball. A move
// straight down keeps it swinging up to 100, and at 101 it is caught. With reposition, any of
// these moves beyond 10 re-pulls, 101 down included.
TEST(Gesture, HeldSwingingBallRepullsCatchesOrKeepsSwinging) {
  struct Case {
    bool reposition;
    double dx, dy;
    E event;
    bool sounding;
    P phase;
  };
  for (const Case c : {Case{false, 0, -5, E::None, true, P::HeldSwinging},
                       {false, 0, 20, E::None, true, P::HeldSwinging},
                       {false, 0, -20, E::Pulled, false, P::Pulling},
                       {false, 15, 0, E::Pulled, false, P::Pulling},
                       {false, 0, 101, E::Stopped, false, P::Caught},
                       {false, 0, 100, E::None, true, P::HeldSwinging},
                       {true, 0, 20, E::Pulled, false, P::Pulling},
                       {true, 0, 101, E::Pulled, false, P::Pulling},
                       {true, 0, 5, E::None, true, P::HeldSwinging}}) {
    SCOPED_TRACE(testing::Message() << c.reposition << " " << c.dx << "," << c.dy);
    Gesture g = held_at_anchor(c.reposition);
    EXPECT_EQ(on_move(g, g.down_x + c.dx, g.down_y + c.dy), c.event);
    EXPECT_EQ(g.sounding, c.sounding);
    EXPECT_EQ(g.phase, c.phase);
  }
}

TEST(Gesture, CaughtBallIgnoresThePointerAndReturnsToRest) {
  Gesture g = held_at_anchor(false);
  EXPECT_EQ(on_move(g, g.down_x, g.down_y + 150), E::Stopped);
  EXPECT_EQ(on_move(g, g.down_x + 200, g.down_y - 200), E::None);
  EXPECT_EQ(on_up(g), E::None);
  EXPECT_EQ(g.phase, P::Resting);
  EXPECT_FALSE(g.sounding);
}

// With no press the pointer only tests for a catch.
TEST(Gesture, SwingingWithoutAPressOnlyChecksTheCatch) {
  Gesture g = in_phase(P::Swinging, true);
  EXPECT_EQ(on_move(g, 900, -10), E::None);  // would be a re-pull if the ball were held
  EXPECT_EQ(g.phase, P::Swinging);
  EXPECT_EQ(on_move(g, 640, anchor_y(g) + 129), E::Stopped);
}

TEST(Gesture, HoldAndLetGoNeverInterruptsTheSwing) {
  Gesture g = in_phase(P::Swinging, true);
  EXPECT_EQ(on_down(g, 640, 276), E::Grabbed);
  EXPECT_EQ(on_up(g), E::None);
  EXPECT_EQ(g.phase, P::Swinging);
  EXPECT_TRUE(g.sounding);
}

TEST(Gesture, Setters) {
  Gesture g = make_gesture(stage());
  // set_tempo keeps the side of the current angle: -0.3 at 120 bpm becomes about -0.6606.
  g.angle = -0.3;
  set_tempo(g, 120);
  EXPECT_EQ(g.bpm, 120);
  EXPECT_NEAR(g.angle, -0.6606, 1e-4);
  set_tempo(g, 0);
  EXPECT_EQ(g.bpm, 1);
  EXPECT_EQ(g.angle, 0);
  g.angle = -0.0;
  set_tempo(g, 300);
  EXPECT_EQ(g.angle, FULL_TEMPO_ANGLE);  // -0 keeps the positive side
  set_tempo(g, 1000);
  EXPECT_EQ(g.bpm, 300);

  const double bpm = g.bpm;
  // set_angle clamps to plus or minus ANGLE_LIMIT and leaves bpm as it was.
  set_angle(g, 2);
  EXPECT_EQ(g.angle, ANGLE_LIMIT);
  set_angle(g, -7);
  EXPECT_EQ(g.angle, -ANGLE_LIMIT);
  EXPECT_EQ(g.bpm, bpm);

  set_reposition(g, true);
  EXPECT_TRUE(g.reposition);
  EXPECT_EQ(g.phase, P::Resting);
  for (P phase : {P::Resting, P::Pressed, P::Caught, P::Deleting}) {
    Gesture s = in_phase(phase);
    start(s);
    EXPECT_EQ(s.phase, P::Swinging);
    EXPECT_TRUE(s.sounding);
  }
}

// NaN tempo and angle reach bpm and the anchor. The phases still advance: a NaN pointer pulls,
// release starts, and a later press grabs.
TEST(Gesture, NaNInputNeverBreaksTheMachine) {
  Gesture g = make_gesture(stage());
  set_tempo(g, NaN);
  EXPECT_TRUE(std::isnan(g.bpm));
  set_angle(g, NaN);
  EXPECT_TRUE(std::isnan(anchor_x(g)));
  on_down(g, NaN, NaN);
  EXPECT_EQ(on_move(g, NaN, NaN), E::Pulled);
  EXPECT_EQ(on_up(g), E::Started);
  EXPECT_EQ(on_down(g, 1, 1), E::Grabbed);
}

}  // namespace
}  // namespace pendalo::core
