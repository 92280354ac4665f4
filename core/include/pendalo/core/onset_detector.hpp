#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Finds the attacks of percussive and plucked sounds in a stream of samples: spectral flux of
// log-compressed magnitudes, a threshold that follows the recent flux, peaks kept apart by a
// short refractory time, and each peak's time refined to the sample in the signal itself.
// All storage lives in the record, so feeding it allocates nothing and any block size gives the
// same onsets: a frame is analysed every ONSET_HOP samples counted from the first one fed.

namespace pendalo::core {

inline constexpr std::size_t ONSET_FRAME = 512;
inline constexpr std::size_t ONSET_HOP = 128;
inline constexpr std::size_t ONSET_BINS = ONSET_FRAME / 2 + 1;
// Past flux values whose median sets the threshold: about 46 ms at 44.1 kHz.
inline constexpr std::size_t ONSET_FLUX_HISTORY = 16;
// Samples kept for the refinement, which looks back a frame and a hop from the newest sample.
inline constexpr std::size_t ONSET_SIGNAL_HISTORY = 2048;

struct Onset {
  double position;  // the attack's first sample, counted from the first sample fed
  double strength;  // the flux at the peak: how much the spectrum rose, per bin
};

struct OnsetDetector {
  double sample_rate;
  double refractory;       // samples: a peak this close after the last onset is the same hit
  double last_onset;       // position of the last onset reported, or far in the past
  std::uint64_t consumed;  // samples fed so far
  std::uint64_t dropped;   // onsets found while the caller's buffer was full
  double flux_prev;        // the candidate frame's flux: a peak is known one hop later
  double flux_prev2;
  double threshold_prev;
  std::size_t flux_count;
  std::array<float, ONSET_FRAME> window;
  std::array<float, ONSET_FRAME / 2> twiddle_re;
  std::array<float, ONSET_FRAME / 2> twiddle_im;
  std::array<std::uint16_t, ONSET_FRAME> bit_reverse;
  std::array<float, ONSET_FRAME> re;
  std::array<float, ONSET_FRAME> im;
  std::array<float, ONSET_BINS> log_magnitude;
  std::array<float, ONSET_FLUX_HISTORY> flux_history;
  std::array<float, ONSET_SIGNAL_HISTORY> signal;
};

// A sample rate that is not a positive finite number is taken as 48 kHz.
void reset_onset_detector(OnsetDetector& d, double sample_rate) noexcept;

// Feeds `count` samples and writes the onsets completed by them to `out`, oldest first, at most
// `capacity` of them; the rest are counted in `d.dropped`. An onset is reported up to a frame
// and two hops after its attack. Non-finite samples are taken as silence.
std::size_t detect_onsets(OnsetDetector& d, const float* samples, std::size_t count, Onset* out,
                          std::size_t capacity) noexcept;

// Room for every onset that a block of `count` samples can complete.
std::size_t max_onsets_for(std::size_t count) noexcept;

}  // namespace pendalo::core
