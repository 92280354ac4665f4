#include "pendalo/core/schedule.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <limits>
#include <vector>

namespace pendalo::core {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

std::vector<double> poll(Schedule& s, double horizon) {
  std::vector<double> out(2 * strikes_due(s, horizon));
  out.resize(2 * take_strikes(s, out.size() / 2, out.data()));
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

// Two bits a beat, beat 0 of the bar lowest.
std::uint32_t pack(std::initializer_list<BeatLevel> levels) {
  std::uint32_t bits = 0;
  std::uint32_t at = 0;
  for (BeatLevel level : levels) bits |= static_cast<std::uint32_t>(level) << (2 * at++);
  return bits;
}

TEST(Schedule, SubdivisionsFallAtExactFractionsThroughPausesAndPolls) {
  // Polled every 25 ms with a look-ahead of 0.1 s, paused for 3.3 s after 2 s: every strike
  // comes once, in order, at start + (k + j/n) beats (plus the pause once it has begun).
  for (std::uint32_t n : {1u, 2u, 3u, 4u, 7u, 8u}) {
    for (double tempo : {40.0, 97.0, 300.0}) {
      SCOPED_TRACE(std::to_string(n) + " at " + std::to_string(tempo));
      Schedule s = make_schedule(tempo, 0.06, 4);
      set_rhythm(s, n, 0, 0);
      const double d = s.beat_duration;
      std::vector<double> times;
      double reached = 0;  // the last horizon polled before the pause
      bool shifted = false;
      for (double now = 0; now < 8; now += 0.025) {
        if (now >= 2 && now < 5.3) continue;  // paused: nothing is polled
        if (now >= 5.3 && !shifted) {
          shifted = true;
          shift(s, 3.3);
        }
        if (!shifted) reached = now + 0.1;
        const std::vector<double> got = poll(s, now + 0.1);
        for (std::size_t i = 0; i < got.size(); i += 2) times.push_back(got[i]);
      }
      ASSERT_GE(times.size(), 4u);
      for (std::size_t m = 0; m < times.size(); ++m) {
        const double beats = static_cast<double>(m / n) +
                             static_cast<double>(m % n) / static_cast<double>(n);
        // Strikes handed out before the pause keep their times; later ones moved with it.
        const double before = 0.06 + d * beats;
        const double expected = before < reached ? before : (0.06 + 3.3) + d * beats;
        ASSERT_EQ(times[m], expected) << "strike " << m;
      }
    }
  }
}

TEST(Schedule, LevelsMarkBeatsAndSilenceTheirSubdivisions) {
  // Three beats a bar: strong, silent, medium; two strikes a beat; tempo 60 from 0.
  Schedule s = make_schedule(60, 0, 4);
  set_rhythm(s, 2, 3, pack({BeatLevel::Strong, BeatLevel::Silent, BeatLevel::Medium}));
  EXPECT_EQ(poll(s, 4.6), (std::vector<double>{0, 1, 0.5, -1, 2, 0.5, 2.5, -1, 3, 1, 3.5, -1}));
  // Without a pattern, the bar rule: strong on each bar's first beat.
  Schedule plain = make_schedule(60, 0, 2);
  set_rhythm(plain, 3, 0, 0xFFFFFF);
  EXPECT_EQ(beat_level(plain, 0), BeatLevel::Strong);
  EXPECT_EQ(beat_level(plain, 1), BeatLevel::Normal);
  EXPECT_EQ(beat_level(plain, 2), BeatLevel::Strong);
  // A pattern of normal beats only: no strike is marked as an accent.
  Schedule normal = make_schedule(60, 0, 4);
  set_rhythm(normal, 1, 1, pack({BeatLevel::Normal}));
  EXPECT_EQ(poll(normal, 2.5), (std::vector<double>{0, 0, 1, 0, 2, 0}));
}

TEST(Schedule, RhythmValuesAreClampedAndAMidBeatChangeHandsNothingOutTwice) {
  Schedule s = make_schedule(60, 0, 4);
  set_rhythm(s, 0, 0, 0);
  EXPECT_EQ(s.subdivision, 1u);
  set_rhythm(s, 99, 40, 0xFFFFFFFF);
  EXPECT_EQ(s.subdivision, 8u);
  EXPECT_EQ(s.pattern_length, 12u);
  EXPECT_EQ(s.pattern, 0xFFFFFFu);
  set_rhythm(s, 4, 2, pack({BeatLevel::Strong, BeatLevel::Normal}) | 0xFFF0u);
  EXPECT_EQ(s.pattern, 3u | (1u << 2));
  EXPECT_EQ(poll(s, 0.3), (std::vector<double>{0, 1, 0.25, -1}));
  set_rhythm(s, 3, 2, pack({BeatLevel::Strong, BeatLevel::Normal}));  // half way: 2/3 comes next
  EXPECT_EQ(poll(s, 1.1), (std::vector<double>{2.0 / 3.0, -1, 1, 0}));
  Schedule late = make_schedule(60, 0, 4);
  set_rhythm(late, 4, 0, 0);
  poll(late, 0.8);  // 0, 0.25, 0.5, 0.75 handed out: the beat is done
  set_rhythm(late, 2, 0, 0);
  EXPECT_EQ(poll(late, 1.6), (std::vector<double>{1, 0, 1.5, -1}));
}

TEST(Schedule, AllSilentOrNonFiniteHandsOutNothing) {
  Schedule s = make_schedule(300, 0, 4);
  set_rhythm(s, 8, 2, 0);
  EXPECT_EQ(strikes_due(s, 1.0), 40u);
  EXPECT_EQ(poll(s, 1.0), std::vector<double>{});
  EXPECT_EQ(s.next_beat, 5u);
  for (double horizon : {NaN, INF, -INF}) EXPECT_EQ(strikes_due(s, horizon), 0u);
  set_rhythm(s, 8, 0, 0);
  EXPECT_EQ(strikes_due(s, 1e300), 8 * (9007199254740992u - 5u));
}

}  // namespace
}  // namespace pendalo::core
