#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pendalo/core/onset_detector.hpp"

// Takes the program's own sound out of what the microphone hears, then finds the player's
// onsets in what is left. The reference is what the program played, on the microphone's clock;
// it comes back through the room late by the round trip and coloured by the room.
//
// Three steps, all per sample, so any block size gives the same onsets:
// - the round trip: the rises of both signals' envelopes are correlated over the last seconds,
//   coarsely at every lag up to about half a second, then finely around the lag found; the
//   strongest lag, held until another is clearly stronger, places the canceller's window;
// - the canceller: an NLMS filter of OWN_SOUND_TAPS taps over the reference from just before
//   that lag (the direct sound and the room's first reflections) is subtracted from the
//   microphone, once it has shown over the last seconds that it takes out most of it;
// - the detector runs on the residual, and an onset there counts only if the residual just
//   after it holds a fair share of what the microphone heard: what is left of a click is a small
//   share, a hit on a click as loud as it about half. The first strikes, heard before the round
//   trip is known, may still count.
// All storage lives in the record: feeding allocates nothing.

namespace pendalo::core {

inline constexpr std::size_t OWN_SOUND_TAPS = 256;
// The round trip is searched in two passes: envelopes of OWN_SOUND_STEP samples over lags up to
// OWN_SOUND_MAX_LAGS steps (0..24576 samples, 512 ms at 48 kHz), then envelopes of
// OWN_SOUND_FINE_STEP samples over OWN_SOUND_FINE_LAGS around the lag the first pass found.
inline constexpr std::size_t OWN_SOUND_STEP = 64;
inline constexpr std::size_t OWN_SOUND_MAX_LAGS = 384;
inline constexpr std::size_t OWN_SOUND_FINE_STEP = 8;
inline constexpr std::size_t OWN_SOUND_FINE_LAGS = 32;
inline constexpr std::size_t OWN_SOUND_FINE_HISTORY = 4096;
// The canceller's window starts this many samples before the round trip found.
inline constexpr std::size_t OWN_SOUND_LEAD = 40;
// The reference kept, written twice over so the canceller's window is always contiguous.
inline constexpr std::size_t OWN_SOUND_HISTORY = 32768;
// The microphone's and the residual's energy kept for judging an onset the detector reports
// late.
inline constexpr std::size_t OWN_SOUND_RECENT = 2048;

// The rises of two envelopes correlated at a range of lags, forgetting slowly.
template <std::size_t Lags>
struct RiseCorrelation {
  double mic;  // the envelopes of the step under way
  double reference;
  double last_mic;  // and of the step before
  double last_reference;
  std::size_t lag;  // the lag in use, in steps from the first of the range
  std::array<double, Lags> correlation;
};

struct OwnSoundRemoval {
  OnsetDetector detector;
  std::uint64_t consumed;  // samples fed so far
  // The round trip.
  RiseCorrelation<OWN_SOUND_MAX_LAGS> coarse;
  RiseCorrelation<OWN_SOUND_FINE_LAGS> fine;
  std::size_t fine_first;                              // the fine range's first lag, in fine steps
  std::array<float, OWN_SOUND_MAX_LAGS> coarse_rises;  // the reference's, ring by step
  std::array<float, OWN_SOUND_FINE_HISTORY> fine_rises;  // the reference's, ring by fine step
  // The canceller.
  std::size_t window_start;    // samples of delay of the window's newest tap
  double window_energy;        // sum of squares of the reference in the window
  std::uint64_t last_audible;  // one past the last reference sample that was not silence
  std::array<float, OWN_SOUND_TAPS> weights;  // oldest tap first, as the window lies in memory
  std::array<float, 2 * OWN_SOUND_HISTORY> reference;
  // How much the canceller takes out, over seconds of the program sounding.
  double trust_smoothing;
  double mic_long;
  double residual_long;
  // Judging the detector's onsets.
  std::array<float, OWN_SOUND_RECENT> mic_energy;       // per sample, ring
  std::array<float, OWN_SOUND_RECENT> residual_energy;  // per sample, ring
  std::array<float, ONSET_HOP> pending;                 // residual waiting for the detector
  std::array<Onset, 2> found;                           // the detector's onsets of one hop
  std::uint64_t dropped;  // onsets kept while the caller's buffer was full
  std::uint64_t refused;  // onsets taken for the program's own sound
};

// A sample rate that is not a positive finite number is taken as 48 kHz.
void reset_own_sound_removal(OwnSoundRemoval& r, double sample_rate) noexcept;

// Feeds `count` samples of the microphone and of the reference at the same moments (a null
// reference is silence), writes the residual to `residual` when it is not null, and writes the
// player's onsets completed by them to `out` as the detector does, at most `capacity`; the rest
// are counted in `r.dropped`. Non-finite samples are taken as silence.
std::size_t hear_player(OwnSoundRemoval& r, const float* microphone, const float* reference,
                        float* residual, std::size_t count, Onset* out,
                        std::size_t capacity) noexcept;

// The round trip the canceller works at now, in samples (within a fine step).
std::size_t own_sound_delay(const OwnSoundRemoval& r) noexcept;

}  // namespace pendalo::core
