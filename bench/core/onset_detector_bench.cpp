// The onset detector's cost on the audio thread: CPU time per second of a 48 kHz take, fed in
// the worklet's 128-sample blocks and, in the same run, in 1-sample and 1000-sample blocks,
// as a share of one core (the listening budget is 3 %).
//   onset_detector_bench [seconds]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "pendalo/core/onset_detector.hpp"

namespace core = pendalo::core;

namespace {

constexpr double RATE = 48000.0;

// Quiet noise with a clap every half second, so the refinement runs as often as it would.
std::vector<float> take(double seconds) {
  std::vector<float> s(static_cast<std::size_t>(seconds * RATE));
  std::uint32_t state = 1;
  for (std::size_t n = 0; n < s.size(); ++n) {
    state = state * 1664525U + 1013904223U;
    const double white = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    const double since = std::fmod(static_cast<double>(n) / RATE + 0.25, 0.5);
    s[n] = static_cast<float>(white * (0.01 + 0.5 * std::exp(-since / 0.015)));
  }
  return s;
}

double seconds_to_detect(const std::vector<float>& s, std::size_t block, std::size_t& onsets) {
  auto d = std::make_unique<core::OnsetDetector>();
  core::reset_onset_detector(*d, RATE);
  std::vector<core::Onset> out(core::max_onsets_for(block));
  onsets = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t first = 0; first < s.size(); first += block) {
    const std::size_t count = std::min(block, s.size() - first);
    onsets += core::detect_onsets(*d, s.data() + first, count, out.data(), out.size());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 60.0;
  if (!(seconds > 0.0)) {
    std::fprintf(stderr, "usage: onset_detector_bench [seconds > 0]\n");
    return 2;
  }
  const std::vector<float> s = take(seconds);
  std::printf("onset detector: %.0f s of 48 kHz audio, a clap every 0.5 s from 0.25 s\n", seconds);
  std::printf("  %-8s %12s %14s %8s\n", "block", "ms per s", "% of a core", "onsets");
  for (std::size_t block : {std::size_t{1}, std::size_t{128}, std::size_t{1000}}) {
    std::size_t onsets = 0;
    const double spent = seconds_to_detect(s, block, onsets);
    std::printf("  %-8zu %12.3f %14.3f %8zu\n", block, 1000.0 * spent / seconds,
                100.0 * spent / seconds, onsets);
  }
  return 0;
}
