#pragma once

// Sounds for hearing the player, made the same on every machine: the hits a player makes
// (clap, snare, hi-hat, plucked string), a room's reverberation and its noise. Shared by the
// core's tests and bench/listen.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "pendalo/core/pendulum.hpp"

namespace pendalo::core::testing {

// A fixed generator of uniform numbers in [-1, 1).
struct Noise {
  std::uint32_t state = 12345;
  double next() {
    state = state * 1664525U + 1013904223U;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

using Signal = std::vector<double>;

struct Sounds {
  double rate;
  Noise noise;

  std::size_t at(double seconds) const {
    return static_cast<std::size_t>(std::lround(seconds * rate));
  }

  Signal silence(double seconds) const { return Signal(at(seconds), 0.0); }

  // Adds `shape(t)` (t in seconds after the attack) from `start` to the end of `s`.
  void add(Signal& s, double start, const std::function<double(double)>& shape) {
    const std::size_t first = at(start);
    for (std::size_t n = first; n < s.size(); ++n) {
      s[n] += shape(static_cast<double>(n - first) / rate);
    }
  }

  void clap(Signal& s, double start, double gain) {
    add(s, start, [&](double t) { return gain * noise.next() * std::exp(-t / 0.015); });
  }

  void snare(Signal& s, double start, double gain) {
    add(s, start, [&](double t) {
      const double body = std::sin(2.0 * PI * 185.0 * t) * std::exp(-t / 0.08);
      return gain * (0.6 * noise.next() * std::exp(-t / 0.05) + 0.5 * body);
    });
  }

  void hihat(Signal& s, double start, double gain) {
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

  void add_noise(Signal& s, double rms) {
    for (double& v : s) v += rms * std::sqrt(3.0) * noise.next();
  }

  // A room: the direct sound plus a tail of decaying noise, `seconds` long (down 43 dB by then),
  // sparse (one random tap in every 40 samples at 44.1 kHz, as velvet-noise reverbs do) so it
  // stays quick.
  Signal reverberate(const Signal& dry, double seconds) {
    const double decay = seconds / 5.0;
    const auto spacing = static_cast<std::size_t>(std::lround(40.0 * rate / 44100.0));
    const double jitter = 0.5 * static_cast<double>(spacing);
    struct Tap {
      std::size_t delay;
      double gain;
    };
    std::vector<Tap> taps{{0, 1.0}};
    for (std::size_t slot = at(0.002); slot + spacing < at(seconds); slot += spacing) {
      const auto delay = slot + static_cast<std::size_t>(jitter * (noise.next() + 1.0));
      const double gain =
          0.25 * noise.next() * std::exp(-static_cast<double>(delay) / rate / decay);
      taps.push_back({delay, gain});
    }
    Signal wet(dry.size(), 0.0);
    for (const Tap& tap : taps) {
      for (std::size_t n = 0; n + tap.delay < wet.size(); ++n)
        wet[n + tap.delay] += dry[n] * tap.gain;
    }
    return wet;
  }
};

}  // namespace pendalo::core::testing
