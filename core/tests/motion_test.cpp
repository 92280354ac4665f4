/*
 * Tests the swing over time: angle_at holds the amplitude until the start, then follows a cosine
 * whose turning points fall on the beats, changing side each beat.
 */
#include "pendalo/core/motion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pendalo::core {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(Motion, TurningPointsFallOnTheBeats) {
  // At 60 bpm a beat is 1 s, so from 10 the angle is 0.4·cos(pi·(t − 10)): 0 at 10.5, −0.4 at 11,
  // 0.4 at 12.
  const Motion m = make_motion(60, 10, 0.4);
  struct Case {
    double t, angle;
  };
  for (const Case c : {Case{-1e9, 0.4},
                       {9.999, 0.4},
                       {10, 0.4},
                       {10.5, 0},
                       {11, -0.4},
                       {11.5, 0},
                       {12, 0.4},
                       {110, 0.4},
                       {111, -0.4}}) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(angle_at(m, c.t), c.angle, 1e-12);
  }
  EXPECT_EQ(angle_at(m, 10), 0.4);
  EXPECT_EQ(angle_at(m, 11), -0.4);  // cos of the double nearest pi is exactly -1
}

TEST(Motion, AmplitudeSignAndZero) {
  // One beat at 120 bpm is 0.5 s, so a negative amplitude is positive there.
  EXPECT_NEAR(angle_at(make_motion(120, 0, -0.3), 0.5), 0.3, 1e-12);
  EXPECT_LT(angle_at(make_motion(120, 0, -0.3), 0.1), 0);
  for (double t : {0.0, 0.37, 5.0}) EXPECT_EQ(angle_at(make_motion(120, 0, 0), t), 0);
}

TEST(Motion, TempoIsClampedIntoTheBeatRange) {
  // The tempo clamps to 1..300 before the beat is taken as 60/bpm.
  EXPECT_EQ(make_motion(0, 0, 1).beat_duration, 60);
  EXPECT_EQ(make_motion(500, 0, 1).beat_duration, 0.2);
  EXPECT_NEAR(angle_at(make_motion(500, 0, 1), 0.2), -1, 1e-12);
}

TEST(Motion, NaNPropagatesButANaNTempoStillRestsBeforeTheStart) {
  // Before the start the tempo is never used.
  EXPECT_EQ(angle_at(make_motion(NaN, 5, 0.2), 4), 0.2);
  EXPECT_TRUE(std::isnan(angle_at(make_motion(NaN, 5, 0.2), 6)));
  EXPECT_TRUE(std::isnan(angle_at(make_motion(60, NaN, 0.2), 6)));
  EXPECT_TRUE(std::isnan(angle_at(make_motion(60, 5, 0.2), NaN)));
  EXPECT_TRUE(std::isnan(angle_at(make_motion(60, 5, NaN), 6)));
}

}  // namespace
}  // namespace pendalo::core
