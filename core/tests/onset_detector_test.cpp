/*
 * Tests the streaming onset detector on synthetic takes. detect resets an OnsetDetector, feeds a
 * signal block by block through detect_onsets, and gathers each Onset with its sample position and
 * strength. Each take lists when its hits begin. The tests ask for every hit once within a
 * tolerance, no onsets from noise or silence, and the same results for any block size. Onsets with
 * no room in the output are counted in dropped.
 */
#include "pendalo/core/onset_detector.hpp"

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

constexpr double RATE = 44100.0;

using testing::Signal;
using testing::Sounds;

// Every take is built at 44100 Hz, and at() converts seconds to a sample index at that rate.
Sounds sounds_at_rate() { return Sounds{RATE, {}}; }

std::size_t at(double seconds) { return sounds_at_rate().at(seconds); }

std::vector<Onset> detect(const Signal& s, std::size_t block) {
  auto d = std::make_unique<OnsetDetector>();
  reset_onset_detector(*d, RATE);
  std::vector<float> samples(s.begin(), s.end());
  std::vector<Onset> found;
  // max_onsets_for(block) leaves room for all a block can yield; the dropped check confirms
  // nothing was lost.
  std::vector<Onset> out(max_onsets_for(block));
  for (std::size_t first = 0; first < samples.size(); first += block) {
    // The last block may be shorter than the rest.
    const std::size_t count = std::min(block, samples.size() - first);
    const std::size_t n = detect_onsets(*d, samples.data() + first, count, out.data(), out.size());
    found.insert(found.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
  }
  EXPECT_EQ(d->dropped, 0U);
  return found;
}

struct Take {
  std::string name;
  Signal signal;
  std::vector<double> hits;  // seconds
  // Allowed timing error per found onset; with no hits, nothing may be found at all.
  double tolerance_ms;
};

std::vector<Take> make_takes() {
  std::vector<Take> all;
  Sounds sounds = sounds_at_rate();
  {
    Signal s = sounds.silence(1.6);
    for (double t : {0.25, 0.7, 1.2}) sounds.clap(s, t, 0.5);
    all.push_back({"clap", s, {0.25, 0.7, 1.2}, 1.0});
  }
  {
    Signal s = sounds.silence(1.6);
    for (double t : {0.3, 0.8, 1.25}) sounds.snare(s, t, 0.6);
    all.push_back({"snare", s, {0.3, 0.8, 1.25}, 1.0});
  }
  {
    Signal s = sounds.silence(1.2);
    for (double t : {0.2, 0.45, 0.9}) sounds.hihat(s, t, 0.4);
    all.push_back({"hihat", s, {0.2, 0.45, 0.9}, 1.0});
  }
  {
    Signal s = sounds.silence(2.0);
    for (double t : {0.3, 0.9, 1.5}) sounds.pluck(s, t, 0.7);
    all.push_back({"pluck", s, {0.3, 0.9, 1.5}, 1.0});
  }
  {
    Signal s = sounds.silence(1.4);
    sounds.pluck(s, 0.2, 0.9);
    sounds.clap(s, 0.65, 0.05);  // 25 dB under the string, which still rings
    all.push_back({"soft_after_loud_ring", s, {0.2, 0.65}, 2.0});
  }
  {
    Signal s = sounds.silence(0.8);
    sounds.clap(s, 0.3, 0.5);
    sounds.clap(s, 0.33, 0.5);
    // Two claps 30 ms apart must count as two hits.
    all.push_back({"two_hits_30ms_apart", s, {0.3, 0.33}, 1.0});
  }
  struct Room {
    const char* name;
    double reverb_seconds;
    double noise_rms;
  };
  // The same mixed sequence through two rooms, the second with longer reverb and ten times the
  // noise power; the quiet clap at 2.5 s must still be found.
  for (const Room& room : {Room{"noisy_reverberant_take", 0.3, 0.01},      // -40 dB noise
                           Room{"noisier_longer_reverb", 0.8, 0.0316}}) {  // -30 dB noise
    Signal s = sounds.silence(3.0);
    sounds.clap(s, 0.3, 0.4);
    sounds.snare(s, 0.85, 0.5);
    sounds.hihat(s, 1.4, 0.3);
    sounds.pluck(s, 1.9, 0.6);
    sounds.clap(s, 2.5, 0.15);
    Signal wet = sounds.reverberate(s, room.reverb_seconds);
    sounds.add_noise(wet, room.noise_rms);
    all.push_back({room.name, wet, {0.3, 0.85, 1.4, 1.9, 2.5}, 2.0});
  }
  {
    Signal s = sounds.silence(1.5);
    sounds.add_noise(s, 0.0316);  // -30 dB, the loudest room the takes above have
    all.push_back({"steady_noise", s, {}, 0.0});
  }
  all.push_back({"silence", sounds.silence(1.0), {}, 0.0});
  return all;
}

const std::vector<Take>& takes() {
  // Built once on first use and shared by every test.
  static const std::vector<Take> all = make_takes();
  return all;
}

TEST(OnsetDetector, FindsEveryHitOnceNearItsAttack) {
  for (const Take& take : takes()) {
    SCOPED_TRACE(take.name);
    const std::vector<Onset> found = detect(take.signal, 128);
    EXPECT_EQ(found.size(), take.hits.size());
    // With a count mismatch, hits cannot be paired by index, so timing is not checked.
    if (found.size() != take.hits.size()) continue;
    for (std::size_t i = 0; i < found.size(); ++i) {
      // At 44100 Hz, 1 ms is 44.1 samples.
      const double error_ms = (found[i].position / RATE - take.hits[i]) * 1000.0;
      EXPECT_LE(std::abs(error_ms), take.tolerance_ms)
          << "hit " << i << " at " << take.hits[i] << ": " << error_ms << " ms";
      EXPECT_GT(found[i].strength, 0.0) << "hit " << i;
    }
  }
}

TEST(OnsetDetector, GivesTheSameOnsetsWhateverTheBlockSize) {
  for (const Take& take : takes()) {
    SCOPED_TRACE(take.name);
    const std::vector<Onset> reference = detect(take.signal, 128);
    for (std::size_t block : {std::size_t{1}, std::size_t{1000}}) {
      const std::vector<Onset> found = detect(take.signal, block);
      // Blocks of 1 and 1000 must match the 128-sample reference exactly, strength included, so
      // detection does not depend on where blocks split.
      ASSERT_EQ(found.size(), reference.size()) << "block " << block;
      for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].position, reference[i].position) << "block " << block;
        EXPECT_EQ(found[i].strength, reference[i].strength) << "block " << block;
      }
    }
  }
}

TEST(OnsetDetector, CountsOnsetsItHadNoRoomForAndSurvivesBadInput) {
  Sounds sounds = sounds_at_rate();
  Signal s = sounds.silence(1.0);
  sounds.clap(s, 0.2, 0.5);
  sounds.clap(s, 0.6, 0.5);
  s[at(0.4)] = std::nan("");
  s[at(0.41)] = INFINITY;
  std::vector<float> samples(s.begin(), s.end());
  auto d = std::make_unique<OnsetDetector>();
  // A negative rate falls back to 48000 Hz.
  reset_onset_detector(*d, -1.0);
  EXPECT_EQ(d->sample_rate, 48000.0);
  EXPECT_EQ(detect_onsets(*d, nullptr, 100, nullptr, 0), 0U);
  // With no output room, both claps are counted in dropped despite the NaN and infinite samples
  // between them.
  EXPECT_EQ(detect_onsets(*d, samples.data(), samples.size(), nullptr, 0), 0U);
  EXPECT_EQ(d->dropped, 2U);
}

}  // namespace
}  // namespace pendalo::core
