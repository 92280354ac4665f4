/*
 * Tests the pendulum's geometry and tempo law: tempo grows with the square of the angle from 1 bpm
 * straight down to 300 bpm at pi/3 either side. angle_from_tempo inverts that after clamping, and
 * helpers place the anchor, read an angle and tempo from a pointer, and clamp a length.
 */
#include "pendalo/core/pendulum.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pendalo::core {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

TEST(Pendulum, FullTempoAngleIsTheDoubleNearestPiOverThree) {
  // Pinned to an exact double one ulp above the computed PI / 3.
  EXPECT_EQ(FULL_TEMPO_ANGLE, 1.0471975511965979);
  EXPECT_LT(PI / 3.0, FULL_TEMPO_ANGLE);  // the computed third is one ulp short
  EXPECT_EQ(tempo_from_angle(angle_from_tempo(300)), 300.0);
}

TEST(Pendulum, TempoFromAngleGrowsWithTheSquareOfTheAngleAndIgnoresTheSide) {
  struct Case {
    double angle, tempo;
  };
  const double deg = PI / 180.0;
  // The table fits tempo = 1 + 299·(angle/(pi/3))², capped at 300. At 45 degrees that is 1 +
  // 299·0.5625 = 169.1875, and at 30 degrees 1 + 299·0.25 = 75.75. A negative angle uses its
  // magnitude.
  for (const Case c : {Case{0, 1},
                       {10 * deg, 9.3055},
                       {20 * deg, 34.2222},
                       {30 * deg, 75.75},
                       {45 * deg, 169.1875},
                       {FULL_TEMPO_ANGLE, 300},
                       {ANGLE_LIMIT, 300},
                       {-0.5, tempo_from_angle(0.5)},
                       {-INF, 300}}) {
    SCOPED_TRACE(c.angle);
    EXPECT_NEAR(tempo_from_angle(c.angle), c.tempo, 1e-4);
  }
  EXPECT_TRUE(std::isnan(tempo_from_angle(NaN)));
}

TEST(Pendulum, AngleFromTempoClampsTheTempoFirst) {
  struct Case {
    double tempo, angle;
  };
  // 120 bpm gives (pi/3)·sqrt(119/299) ≈ 0.6606; below 1 gives 0, above 300 the full angle.
  for (const Case c : {Case{0.5, 0},
                       {1, 0},
                       {40, 0.3782},
                       {60, 0.4652},
                       {120, 0.6606},
                       {200, 0.8543},
                       {300, FULL_TEMPO_ANGLE},
                       {1000, FULL_TEMPO_ANGLE},
                       {-INF, 0},
                       {INF, FULL_TEMPO_ANGLE}}) {
    SCOPED_TRACE(c.tempo);
    EXPECT_NEAR(angle_from_tempo(c.tempo), c.angle, 1e-4);
  }
  EXPECT_EQ(angle_from_tempo(1000), FULL_TEMPO_ANGLE);
  // Below full tempo a round trip can land one ulp off.
  EXPECT_EQ(tempo_from_angle(angle_from_tempo(60)), 59.99999999999999);
  EXPECT_TRUE(std::isnan(angle_from_tempo(NaN)));
}

TEST(Pendulum, BeatDurationAndTempoClamp) {
  struct Case {
    double tempo, clamped, beat;
  };
  // A beat lasts 60 s over the clamped tempo: 120 gives 0.5 s, and 1000 clamps to 300 for 0.2 s.
  for (const Case c : {Case{300, 300, 0.2},
                       {1, 1, 60},
                       {0, 1, 60},
                       {-5, 1, 60},
                       {120, 120, 0.5},
                       {1000, 300, 0.2}}) {
    SCOPED_TRACE(c.tempo);
    EXPECT_EQ(clamp_tempo(c.tempo), c.clamped);
    EXPECT_DOUBLE_EQ(beat_duration_for(c.tempo), c.beat);
  }
  EXPECT_TRUE(std::isnan(beat_duration_for(NaN)));
}

TEST(Pendulum, AnchorPositionHangsFromThePivot) {
  // The anchor hangs along the angle with y downward: angle 0 puts it 176 below the pivot, pi/2
  // puts it 10 to the right.
  const Point down = anchor_position({100, -24}, 176, 0);
  EXPECT_DOUBLE_EQ(down.x, 100);
  EXPECT_DOUBLE_EQ(down.y, 152);
  const Point right = anchor_position({0, 0}, 10, PI / 2);
  EXPECT_NEAR(right.x, 10, 1e-12);
  EXPECT_NEAR(right.y, 0, 1e-12);
}

// Points at or above the pivot's level pin to plus or minus pi/2 by the sign of x, and x = 0
// counts as the right side.
TEST(Pendulum, AngleFromPointWrapsIntoTheHalfCircleBelowThePivot) {
  struct Case {
    double x, y, angle;
  };
  // Pivot at the origin, y downward.
  for (const Case c : {Case{0, 100, 0},
                       {100, 100, PI / 4},
                       {-100, 100, -PI / 4},
                       {100, 0, PI / 2},
                       {-100, 0, -PI / 2},
                       {50, -100, PI / 2},
                       {0, -100, PI / 2},
                       {-50, -100, -PI / 2},
                       {-1, -1e-9, -PI / 2},
                       {0, 0, PI / 2}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const AngleAndTempo at = angle_from_point({0, 0}, {c.x, c.y});
    EXPECT_NEAR(at.angle, c.angle, 1e-12);
    EXPECT_LE(std::fabs(at.angle), ANGLE_LIMIT);
  }
  const AngleAndTempo diagonal = angle_from_point({10, 20}, {110, 120});
  EXPECT_NEAR(diagonal.tempo, 169.1875, 1e-9);
  // A point above the pivot reads as a side angle past pi/3, so its tempo is capped at 300.
  EXPECT_EQ(angle_from_point({0, 0}, {-50, -100}).tempo, 300);
}

TEST(Pendulum, LengthFromPointIsClampedLikeHypot) {
  // The pointer's distance from the pivot, clamped into [min, max]: 0 becomes 160, 5000 becomes
  // 600.
  EXPECT_EQ(length_from_point({0, 0}, {0, 0}, 160, 600), 160);
  EXPECT_EQ(length_from_point({0, 0}, {300, 400}, 160, 600), 500);
  EXPECT_EQ(length_from_point({0, 0}, {3000, 4000}, 160, 600), 600);
  // hypot does not overflow where the naive square root of squares would.
  EXPECT_DOUBLE_EQ(length_from_point({0, 0}, {3e200, 4e200}, 0, INF), 5e200);
  EXPECT_TRUE(std::isnan(length_from_point({0, 0}, {NaN, 1}, 0, 10)));
}

}  // namespace
}  // namespace pendalo::core
