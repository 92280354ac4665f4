#include "pendalo/core/schedule.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace pendalo::core {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

std::vector<double> poll(Schedule& s, double horizon) {
  std::vector<double> out(2 * beats_due(s, horizon));
  take_beats(s, out.size() / 2, out.data());
  return out;
}

TEST(Schedule, HandsOutEveryBeatOnceWithBarAccents) {
  Schedule s = make_schedule(120, 10, 3);
  EXPECT_EQ(s.beat_duration, 0.5);
  EXPECT_EQ(poll(s, 11.2), (std::vector<double>{10, 1, 10.5, 0, 11, 0}));
  EXPECT_EQ(poll(s, 11.2), std::vector<double>{});
  EXPECT_EQ(poll(s, 12), (std::vector<double>{11.5, 1}));
  shift(s, 2);
  EXPECT_EQ(poll(s, 14), std::vector<double>{});
  EXPECT_EQ(poll(s, 14.01), (std::vector<double>{14, 0}));
}

TEST(Schedule, HorizonBoundaries) {
  Schedule s = make_schedule(60, 5, 4);
  EXPECT_EQ(poll(s, 4), std::vector<double>{});
  EXPECT_EQ(poll(s, 5), std::vector<double>{});  // a beat on the horizon waits
  EXPECT_EQ(s.next_beat, 0u);
  EXPECT_EQ(poll(s, 5.000001), (std::vector<double>{5, 1}));
  EXPECT_EQ(poll(s, 8), (std::vector<double>{6, 0, 7, 0}));  // beat 3 at exactly 8 waits
  EXPECT_EQ(poll(s, 3), std::vector<double>{});              // an earlier horizon: nothing
}

TEST(Schedule, BarLengths) {
  struct Case {
    std::uint32_t bar;
    std::vector<double> accents;
  };
  for (const Case& c : {Case{1, {1, 1, 1, 1, 1, 1, 1, 1, 1}}, Case{0, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
                        Case{4, {1, 0, 0, 0, 1, 0, 0, 0, 1}}}) {
    SCOPED_TRACE(c.bar);
    Schedule s = make_schedule(300, 0, c.bar);
    const std::vector<double> beats = poll(s, 1.7);
    std::vector<double> accents;
    for (std::size_t i = 1; i < beats.size(); i += 2) accents.push_back(beats[i]);
    EXPECT_EQ(accents, c.accents);
  }
}

TEST(Schedule, TimesComeFromTheIndexAndNeverDrift) {
  Schedule s = make_schedule(7, 0.25, 4);  // 60/7 s is not exact in binary
  const double beat = 60.0 / 7.0;
  Schedule t = s;
  const std::vector<double> all = poll(s, 0.25 + beat * 100000 + 1e-6);
  ASSERT_EQ(all.size(), 2u * 100001);
  EXPECT_EQ(all[2 * 100000], 0.25 + beat * 100000.0);
  // Many small polls hand out exactly the same beats as one big one.
  std::vector<double> pieces;
  for (double h = 0.3; h < 0.25 + beat * 100000 + 1e-6; h += 1000) {
    const std::vector<double> part = poll(t, h);
    pieces.insert(pieces.end(), part.begin(), part.end());
  }
  const std::vector<double> rest = poll(t, 0.25 + beat * 100000 + 1e-6);
  pieces.insert(pieces.end(), rest.begin(), rest.end());
  EXPECT_EQ(pieces, all);
}

TEST(Schedule, ExactHorizonsAtEveryBeatLeaveThatBeatWaiting) {
  // The closed-form jump must agree with the spelled-out comparison on awkward tempos.
  for (double tempo : {7.0, 13.0, 59.0, 61.0, 97.0, 131.0, 299.0}) {
    for (double start : {0.0, 0.1, 1e6 + 0.3}) {
      Schedule s = make_schedule(tempo, start, 4);
      for (std::uint64_t k = 1; k < 300; ++k) {
        const double at = beat_time(s, k);
        ASSERT_EQ(beats_due(s, at), k) << tempo << " " << start << " " << k;
        ASSERT_EQ(beats_due(s, std::nextafter(at, INF)), k + 1);
      }
    }
  }
}

TEST(Schedule, TempoIsClampedAndBarLengthZeroBecomesOne) {
  EXPECT_EQ(make_schedule(0, 0, 4).beat_duration, 60);
  EXPECT_EQ(make_schedule(1000, 0, 4).beat_duration, 0.2);
  EXPECT_EQ(make_schedule(60, 0, 0).beats_per_bar, 1u);
}

TEST(Schedule, NonFiniteInputGivesNoBeatsInsteadOfAnEndlessLoop) {
  for (double horizon : {NaN, INF, -INF}) {
    Schedule s = make_schedule(60, 0, 4);
    EXPECT_EQ(beats_due(s, horizon), 0u);
  }
  Schedule nan_tempo = make_schedule(NaN, 0, 4);
  EXPECT_EQ(beats_due(nan_tempo, 100), 0u);
  Schedule nan_start = make_schedule(60, NaN, 4);
  EXPECT_EQ(beats_due(nan_start, 100), 0u);
  Schedule shifted = make_schedule(60, 0, 4);
  shift(shifted, INF);
  EXPECT_EQ(beats_due(shifted, 100), 0u);
}

TEST(Schedule, AFarHorizonCountsWithoutWalkingEveryBeat) {
  Schedule s = make_schedule(300, 0, 4);
  EXPECT_EQ(beats_due(s, 1e12), 5'000'000'000'000u);
  EXPECT_EQ(beats_due(s, 1e300), 9007199254740992u);  // capped where indices stay exact
}

}  // namespace
}  // namespace pendalo::core
