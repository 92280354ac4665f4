/*
 * Tests removing the program's own clicks from the microphone. hear_player takes a microphone
 * block with the block the program played and reports onsets for the player alone, optionally
 * writing the residual. At 48000 Hz, 120 bpm struck-bar clicks pass through a simulated room with
 * a set delay and gain, and claps and noise are added. Checks: clicks are not taken for hits,
 * own_sound_delay lands within OWN_SOUND_STEP of the room delay and follows a change, block size
 * changes nothing, and bad samples leave the weights finite.
 */
#include "pendalo/core/own_sound.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "synthetic_sounds.hpp"

namespace pendalo::core {
namespace {

constexpr double RATE = 48000.0;

using testing::Noise;

using Signal = std::vector<float>;

// Seconds to the nearest sample index at 48000 Hz.
std::size_t at(double seconds) { return static_cast<std::size_t>(std::lround(seconds * RATE)); }

// A struck bar: two partials with a hard attack and a short ring, as the program's strikes.
void strike(Signal& s, double start, double gain) {
  // Each strike lasts 0.2 s, cut at the signal's end; its partials decay over 30 ms and 10 ms.
  for (std::size_t n = at(start), end = std::min(s.size(), at(start + 0.2)); n < end; ++n) {
    const double t = static_cast<double>(n - at(start)) / RATE;
    const double v = std::sin(2.0 * PI * 1318.5 * t) * std::exp(-t / 0.03) +
                     0.4 * std::sin(2.0 * PI * 3627.0 * t) * std::exp(-t / 0.01);
    s[n] += static_cast<float>(gain * v);
  }
}

// A player's clap: noise with a fast decay.
void clap(Signal& s, double start, double gain, Noise& noise) {
  for (std::size_t n = at(start), end = std::min(s.size(), at(start + 0.15)); n < end; ++n) {
    const double t = static_cast<double>(n - at(start)) / RATE;
    s[n] += static_cast<float>(gain * noise.next() * std::exp(-t / 0.015));
  }
}

// The program's output: a strike on every beat at 120 bpm, the first of each bar of four louder.
Signal clicks(double seconds, double first_beat) {
  Signal s(at(seconds), 0.0F);
  // A beat is added only while a full 0.2 s strike still fits: 12 s from 0.3 ends at 11.3 s, 23
  // strikes.
  for (int beat = 0; first_beat + beat * 0.5 < seconds - 0.2; ++beat) {
    strike(s, first_beat + beat * 0.5, beat % 4 == 0 ? 0.5 : 0.3);
  }
  return s;
}

// A small room: the direct sound, three reflections and a short diffuse tail, `delay` samples
// late and scaled by `gain`.
struct Room {
  // Round-trip delay in samples.
  std::size_t delay;
  double gain;
};

void add_through_room(Signal& mic, const Signal& played, Room room, std::size_t from,
                      std::size_t to, Noise& noise) {
  struct Tap {
    std::size_t delay;
    double gain;
  };
  std::vector<Tap> taps{{0, 1.0}, {41, 0.45}, {97, -0.3}, {163, 0.2}};
  // The diffuse tail adds 138 taps, every 40 samples from 240 to below 0.12 s (5760 samples). Each
  // tap is offset and scaled by noise, with gains decaying over 30 ms.
  for (std::size_t d = 240; d < at(0.12); d += 40) {
    taps.push_back({d + static_cast<std::size_t>(15.0 * (noise.next() + 1.0)),
                    0.08 * noise.next() * std::exp(-static_cast<double>(d) / RATE / 0.03)});
  }
  for (const Tap& tap : taps) {
    // Only played samples in [from, to) pass through this room, so two calls can split a signal
    // between rooms; echoes past the microphone's end are dropped.
    for (std::size_t n = from; n < to; ++n) {
      const std::size_t out = n + room.delay + tap.delay;
      if (out < mic.size())
        mic[out] += static_cast<float>(room.gain * tap.gain * static_cast<double>(played[n]));
    }
  }
}

void add_noise(Signal& s, double rms, Noise& noise) {
  for (float& v : s) v += static_cast<float>(rms * std::sqrt(3.0) * noise.next());
}

struct Heard {
  std::vector<double> seconds;
  std::uint64_t refused;
  std::size_t delay;
};

Heard hear(const Signal& mic, const Signal& played, std::size_t block) {
  auto r = std::make_unique<OwnSoundRemoval>();
  reset_own_sound_removal(*r, RATE);
  std::vector<Onset> out(max_onsets_for(block));
  Heard heard{{}, 0, 0};
  for (std::size_t first = 0; first < mic.size(); first += block) {
    const std::size_t count = std::min(block, mic.size() - first);
    const std::size_t n = hear_player(*r, mic.data() + first, played.data() + first, nullptr, count,
                                      out.data(), out.size());
    for (std::size_t i = 0; i < n; ++i) heard.seconds.push_back(out[i].position / RATE);
  }
  EXPECT_EQ(r->dropped, 0U);
  heard.refused = r->refused;
  heard.delay = own_sound_delay(*r);
  return heard;
}

TEST(OwnSoundRemoval, TakesTheProgramsClicksForNoHitWhateverTheRoom) {
  struct Case {
    std::string name;
    Room room;
  };
  // Delays of 2400 samples (50 ms), 19000 (about 0.396 s) and 700, at gains of 0.5, 1 and 2.
  for (const Case& c :
       {Case{"near, quieter than played", {2400, 0.5}},
        Case{"far, as loud as played", {19000, 1.0}}, Case{"louder than played", {700, 2.0}}}) {
    SCOPED_TRACE(c.name);
    Noise noise{777};
    const Signal played = clicks(12.0, 0.3);
    Signal mic(played.size(), 0.0F);
    add_through_room(mic, played, c.room, 0, played.size(), noise);
    add_noise(mic, 0.001, noise);  // -60 dB
    const Heard heard = hear(mic, played, 128);
    // The first strike comes back before the round trip is known, so it may count; no other.
    const double first_return = 0.3 + static_cast<double>(c.room.delay) / RATE;
    for (double t : heard.seconds) {
      EXPECT_LT(t, first_return + 0.05) << "a click taken for a hit at " << t << " s";
    }
    // The estimate must land within one OWN_SOUND_STEP of the room's delay.
    EXPECT_NEAR(static_cast<double>(heard.delay), static_cast<double>(c.room.delay),
                static_cast<double>(OWN_SOUND_STEP));
  }
}

TEST(OwnSoundRemoval, FollowsTheRoundTripAndTheLevelWhenTheyChange) {
  Noise noise{777};
  const Signal played = clicks(24.0, 0.3);
  Signal mic(played.size(), 0.0F);
  const std::size_t change = at(12.1);  // between two beats
  // Delay and level change together at 12.1 s, from 4000 samples at 0.6 to 9000 at 1.2.
  add_through_room(mic, played, {4000, 0.6}, 0, change, noise);
  add_through_room(mic, played, {9000, 1.2}, change, played.size(), noise);
  add_noise(mic, 0.001, noise);
  const Heard heard = hear(mic, played, 128);
  // A few strikes to learn the new room, then none taken for hits.
  for (double t : heard.seconds) EXPECT_LT(t, 14.5) << "a click taken for a hit at " << t << " s";
  EXPECT_NEAR(static_cast<double>(heard.delay), 9000.0, static_cast<double>(OWN_SOUND_STEP));
}

TEST(OwnSoundRemoval, GivesTheSameResultWhateverTheBlockSize) {
  Noise noise{777};
  const Signal played = clicks(6.0, 0.2);
  Signal mic(played.size(), 0.0F);
  add_through_room(mic, played, {2000, 0.7}, 0, played.size(), noise);
  // Claps 50 ms after beats 2, 4, 6, 8 and 10: the five hits to be heard among the clicks.
  for (int beat = 2; beat < 11; beat += 2) clap(mic, 0.2 + beat * 0.5 + 0.05, 0.3, noise);
  add_noise(mic, 0.003, noise);
  const Heard reference = hear(mic, played, 128);
  EXPECT_EQ(reference.seconds.size(), 5U);
  for (std::size_t block : {std::size_t{1}, std::size_t{1000}}) {
    const Heard heard = hear(mic, played, block);
    EXPECT_EQ(heard.seconds, reference.seconds) << "block " << block;
    EXPECT_EQ(heard.refused, reference.refused) << "block " << block;
  }
}

TEST(OwnSoundRemoval, SurvivesBadInput) {
  Noise noise{777};
  Signal mic(at(2.0), 0.0F);
  clap(mic, 0.5, 0.4, noise);
  clap(mic, 1.5, 0.4, noise);
  Signal played(mic.size(), 0.0F);
  played[at(0.9)] = std::nanf("");
  played[at(1.0)] = INFINITY;
  mic[at(1.2)] = -INFINITY;
  auto r = std::make_unique<OwnSoundRemoval>();
  // A zero rate falls back to 48000 Hz.
  reset_own_sound_removal(*r, 0.0);
  EXPECT_EQ(r->detector.sample_rate, 48000.0);
  EXPECT_EQ(hear_player(*r, nullptr, played.data(), nullptr, 100, nullptr, 0), 0U);
  Signal residual(mic.size());
  std::vector<Onset> out(max_onsets_for(mic.size()));
  // With no reference the residual is the microphone itself.
  const std::size_t n =
      hear_player(*r, mic.data(), nullptr, residual.data(), mic.size(), out.data(), out.size());
  ASSERT_EQ(n, 2U);
  EXPECT_NEAR(out[1].position / RATE, 1.5, 0.001);
  // The infinite microphone sample comes out of the residual as 0.
  EXPECT_EQ(residual[at(0.6)], mic[at(0.6)]);
  EXPECT_EQ(residual[at(1.2)], 0.0F);
  // Nothing but non-finite reference samples: the canceller learns nothing from them.
  EXPECT_EQ(hear_player(*r, mic.data(), played.data(), nullptr, mic.size(), nullptr, 0), 0U);
  // Both claps had no output room in this pass, so dropped rises to 2.
  EXPECT_EQ(r->dropped, 2U);
  for (float w : r->weights) EXPECT_TRUE(std::isfinite(w));
}

}  // namespace
}  // namespace pendalo::core
