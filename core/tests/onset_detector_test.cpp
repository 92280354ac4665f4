#include "pendalo/core/onset_detector.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pendalo/core/pendulum.hpp"

namespace pendalo::core {
namespace {

constexpr double RATE = 44100.0;

// A fixed generator, so every fixture is the same signal on every machine.
struct Noise {
  std::uint32_t state = 12345;
  double next() {
    state = state * 1664525U + 1013904223U;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

using Signal = std::vector<double>;

std::size_t at(double seconds) { return static_cast<std::size_t>(std::lround(seconds * RATE)); }

// Adds `shape(t)` (t in seconds after the attack) from `start` to the end of the take.
void add(Signal& s, double start, const std::function<double(double)>& shape) {
  for (std::size_t n = at(start); n < s.size(); ++n) {
    s[n] += shape(static_cast<double>(n - at(start)) / RATE);
  }
}

void clap(Signal& s, double start, double gain, Noise& noise) {
  add(s, start, [&](double t) { return gain * noise.next() * std::exp(-t / 0.015); });
}

void snare(Signal& s, double start, double gain, Noise& noise) {
  add(s, start, [&](double t) {
    const double body = std::sin(2.0 * PI * 185.0 * t) * std::exp(-t / 0.08);
    return gain * (0.6 * noise.next() * std::exp(-t / 0.05) + 0.5 * body);
  });
}

void hihat(Signal& s, double start, double gain, Noise& noise) {
  double last = 0.0;
  add(s, start, [&](double t) {
    const double white = noise.next();
    const double high = white - last;  // a first difference: the cymbal's hiss, no low end
    last = white;
    return gain * 0.5 * high * std::exp(-t / 0.03);
  });
}

void pluck(Signal& s, double start, double gain) {
  add(s, start, [&](double t) {
    double v = 0.0;
    for (int k = 1; k <= 8; ++k) {
      v += std::sin(2.0 * PI * 146.8 * k * t + 0.7 * k) * std::exp(-t * (1.5 + 0.8 * k)) / k;
    }
    return gain * 0.5 * v;
  });
}

Signal silence(double seconds) { return Signal(at(seconds), 0.0); }

void add_noise(Signal& s, double rms, Noise& noise) {
  for (double& v : s) v += rms * std::sqrt(3.0) * noise.next();
}

// A room: the direct sound plus a tail of decaying noise, `seconds` long (down 43 dB by then),
// sparse (one random tap in every 40 samples, as velvet-noise reverbs do) so it stays quick.
Signal reverberate(const Signal& dry, double seconds, Noise& noise) {
  const double decay = seconds / 5.0;
  struct Tap {
    std::size_t delay;
    double gain;
  };
  std::vector<Tap> taps{{0, 1.0}};
  for (std::size_t slot = at(0.002); slot + 40 < at(seconds); slot += 40) {
    const auto delay = slot + static_cast<std::size_t>(20.0 * (noise.next() + 1.0));
    const double gain = 0.25 * noise.next() * std::exp(-static_cast<double>(delay) / RATE / decay);
    taps.push_back({delay, gain});
  }
  Signal wet(dry.size(), 0.0);
  for (const Tap& tap : taps) {
    for (std::size_t n = 0; n + tap.delay < wet.size(); ++n) {
      wet[n + tap.delay] += dry[n] * tap.gain;
    }
  }
  return wet;
}

std::vector<Onset> detect(const Signal& s, std::size_t block) {
  auto d = std::make_unique<OnsetDetector>();
  reset_onset_detector(*d, RATE);
  std::vector<float> samples(s.begin(), s.end());
  std::vector<Onset> found;
  std::vector<Onset> out(max_onsets_for(block));
  for (std::size_t first = 0; first < samples.size(); first += block) {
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
  double tolerance_ms;
};

std::vector<Take> make_takes() {
  std::vector<Take> all;
  Noise noise;
  {
    Signal s = silence(1.6);
    for (double t : {0.25, 0.7, 1.2}) clap(s, t, 0.5, noise);
    all.push_back({"clap", s, {0.25, 0.7, 1.2}, 1.0});
  }
  {
    Signal s = silence(1.6);
    for (double t : {0.3, 0.8, 1.25}) snare(s, t, 0.6, noise);
    all.push_back({"snare", s, {0.3, 0.8, 1.25}, 1.0});
  }
  {
    Signal s = silence(1.2);
    for (double t : {0.2, 0.45, 0.9}) hihat(s, t, 0.4, noise);
    all.push_back({"hihat", s, {0.2, 0.45, 0.9}, 1.0});
  }
  {
    Signal s = silence(2.0);
    for (double t : {0.3, 0.9, 1.5}) pluck(s, t, 0.7);
    all.push_back({"pluck", s, {0.3, 0.9, 1.5}, 1.0});
  }
  {
    Signal s = silence(1.4);
    pluck(s, 0.2, 0.9);
    clap(s, 0.65, 0.05, noise);  // 25 dB under the string, which still rings
    all.push_back({"soft_after_loud_ring", s, {0.2, 0.65}, 2.0});
  }
  {
    Signal s = silence(0.8);
    clap(s, 0.3, 0.5, noise);
    clap(s, 0.33, 0.5, noise);
    all.push_back({"two_hits_30ms_apart", s, {0.3, 0.33}, 1.0});
  }
  struct Room {
    const char* name;
    double reverb_seconds;
    double noise_rms;
  };
  for (const Room& room : {Room{"noisy_reverberant_take", 0.3, 0.01},      // -40 dB noise
                           Room{"noisier_longer_reverb", 0.8, 0.0316}}) {  // -30 dB noise
    Signal s = silence(3.0);
    clap(s, 0.3, 0.4, noise);
    snare(s, 0.85, 0.5, noise);
    hihat(s, 1.4, 0.3, noise);
    pluck(s, 1.9, 0.6);
    clap(s, 2.5, 0.15, noise);
    Signal wet = reverberate(s, room.reverb_seconds, noise);
    add_noise(wet, room.noise_rms, noise);
    all.push_back({room.name, wet, {0.3, 0.85, 1.4, 1.9, 2.5}, 2.0});
  }
  {
    Signal s = silence(1.5);
    add_noise(s, 0.0316, noise);  // -30 dB, the loudest room the takes above have
    all.push_back({"steady_noise", s, {}, 0.0});
  }
  all.push_back({"silence", silence(1.0), {}, 0.0});
  return all;
}

const std::vector<Take>& takes() {
  static const std::vector<Take> all = make_takes();
  return all;
}

TEST(OnsetDetector, FindsEveryHitOnceNearItsAttack) {
  for (const Take& take : takes()) {
    SCOPED_TRACE(take.name);
    const std::vector<Onset> found = detect(take.signal, 128);
    EXPECT_EQ(found.size(), take.hits.size());
    if (found.size() != take.hits.size()) continue;
    for (std::size_t i = 0; i < found.size(); ++i) {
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
      ASSERT_EQ(found.size(), reference.size()) << "block " << block;
      for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].position, reference[i].position) << "block " << block;
        EXPECT_EQ(found[i].strength, reference[i].strength) << "block " << block;
      }
    }
  }
}

TEST(OnsetDetector, CountsOnsetsItHadNoRoomForAndSurvivesBadInput) {
  Noise noise;
  Signal s = silence(1.0);
  clap(s, 0.2, 0.5, noise);
  clap(s, 0.6, 0.5, noise);
  s[at(0.4)] = std::nan("");
  s[at(0.41)] = INFINITY;
  std::vector<float> samples(s.begin(), s.end());
  auto d = std::make_unique<OnsetDetector>();
  reset_onset_detector(*d, -1.0);
  EXPECT_EQ(d->sample_rate, 48000.0);
  EXPECT_EQ(detect_onsets(*d, nullptr, 100, nullptr, 0), 0U);
  EXPECT_EQ(detect_onsets(*d, samples.data(), samples.size(), nullptr, 0), 0U);
  EXPECT_EQ(d->dropped, 2U);
}

}  // namespace
}  // namespace pendalo::core
