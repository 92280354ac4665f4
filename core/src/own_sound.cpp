#include "pendalo/core/own_sound.hpp"

#include <algorithm>
#include <cmath>

namespace pendalo::core {

namespace {

constexpr std::size_t HISTORY_MASK = OWN_SOUND_HISTORY - 1;
constexpr std::size_t RECENT_MASK = OWN_SOUND_RECENT - 1;
constexpr std::size_t FINE_PER_STEP = OWN_SOUND_STEP / OWN_SOUND_FINE_STEP;
// A reference sample below this (-100 dBFS) is silence: the canceller rests while its whole
// window is silent, which is most of the time between a metronome's strikes.
constexpr float AUDIBLE = 1e-5F;
// The NLMS step, and its floor on the window's energy (a window at about -70 dBFS), so the
// quiet end of a ring does not turn the microphone's noise into large steps.
constexpr double STEP_SIZE = 0.02;
constexpr double ENERGY_FLOOR = 1e-7 * static_cast<double>(OWN_SOUND_TAPS);
// The correlations forget with a time constant of about three seconds at 48 kHz, and a new
// lag must beat the one in use by a quarter, so a run of the player's hits does not move it.
constexpr double FORGET_SAMPLES = 144000.0;
constexpr double SWITCH_RATIO = 1.25;
// An onset counts when the residual just after it holds at least this share of what the
// microphone heard there (-6 dB): what is left of a click is far less, a hit on a click as loud
// as it about half. And at most this many times as much: a residual louder than the microphone
// is the canceller's own output running ahead of the click coming back.
constexpr double PLAYER_SHARE = 0.25;
constexpr double PLAYER_MOST = 4.0;
// The canceller's output is used only while, over the last seconds of the program sounding, it
// took out at least half of what the microphone heard: with headphones nothing comes back, and
// what the filter makes of the player's hits is no click to remove.
constexpr double TRUSTED_RATIO = 0.5;
constexpr double TRUST_SECONDS = 2.0;

static_assert(OWN_SOUND_STEP % OWN_SOUND_FINE_STEP == 0, "a step is whole fine steps");
static_assert((OWN_SOUND_HISTORY & HISTORY_MASK) == 0, "the reference ring is indexed by mask");
static_assert((OWN_SOUND_RECENT & RECENT_MASK) == 0, "the recent rings are indexed by mask");
static_assert(OWN_SOUND_MAX_LAGS * OWN_SOUND_STEP + OWN_SOUND_FINE_LAGS * OWN_SOUND_FINE_STEP +
                      OWN_SOUND_TAPS <
                  OWN_SOUND_HISTORY,
              "the window at the longest lag lies inside the reference kept");
static_assert(OWN_SOUND_MAX_LAGS * FINE_PER_STEP + OWN_SOUND_FINE_LAGS < OWN_SOUND_FINE_HISTORY,
              "the fine rises reach the longest lag");
static_assert(OWN_SOUND_RECENT >= ONSET_FRAME + 3 * ONSET_HOP,
              "an onset is judged up to a frame and two hops after its attack");

float finite(float v) noexcept { return std::isfinite(v) ? v : 0.0F; }

// The reference at sample `n`; times before the first sample read the ring's zeros.
float reference_at(const OwnSoundRemoval& r, std::uint64_t n) noexcept {
  return r.reference[static_cast<std::size_t>(n) & HISTORY_MASK];
}

// The window's oldest sample in the doubled ring, at the newest sample `n`.
const float* window_of(const OwnSoundRemoval& r, std::uint64_t n) noexcept {
  const std::size_t newest = static_cast<std::size_t>(n - r.window_start) & HISTORY_MASK;
  return r.reference.data() + newest + OWN_SOUND_HISTORY - (OWN_SOUND_TAPS - 1);
}

double dot(const float* w, const float* x) noexcept {
  // Eight running sums, which the compiler can keep in vector registers.
  std::array<float, 8> sums{};
  for (std::size_t i = 0; i < OWN_SOUND_TAPS; i += 8) {
    for (std::size_t j = 0; j < 8; ++j) sums[j] += w[i + j] * x[i + j];
  }
  double total = 0.0;
  for (float s : sums) total += static_cast<double>(s);
  return total;
}

// Moves the canceller's window, keeping each weight at the delay it stands for.
void move_window(OwnSoundRemoval& r, std::size_t start) noexcept {
  const auto shift =
      static_cast<std::ptrdiff_t>(start) - static_cast<std::ptrdiff_t>(r.window_start);
  std::array<float, OWN_SOUND_TAPS> moved{};
  for (std::size_t j = 0; j < OWN_SOUND_TAPS; ++j) {
    const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(j) - shift;
    if (from >= 0 && from < static_cast<std::ptrdiff_t>(OWN_SOUND_TAPS)) {
      moved[j] = r.weights[static_cast<std::size_t>(from)];
    }
  }
  r.weights = moved;
  r.window_start = start;
  // The window holds the samples up to the last one fed.
  const float* x = window_of(r, r.consumed - 1);
  double energy = 0.0;
  for (std::size_t j = 0; j < OWN_SOUND_TAPS; ++j) {
    energy += static_cast<double>(x[j]) * static_cast<double>(x[j]);
  }
  r.window_energy = energy;
}

std::size_t round_trip(const OwnSoundRemoval& r) noexcept {
  return (r.fine_first + r.fine.lag) * OWN_SOUND_FINE_STEP;
}

void place_window(OwnSoundRemoval& r) noexcept {
  const std::size_t trip = round_trip(r);
  move_window(r, trip > OWN_SOUND_LEAD ? trip - OWN_SOUND_LEAD : 0);
}

// One step of envelopes ended: stores the reference's rise in `rises` (a ring indexed by step)
// and correlates the microphone's with it at lags first_lag onwards. True when the lag in use
// changed.
template <std::size_t Lags, std::size_t Ring>
bool correlate_step(RiseCorrelation<Lags>& c, std::array<float, Ring>& rises, std::uint64_t step,
                    std::size_t first_lag, double keep) noexcept {
  const double mic_rise = std::max(0.0, c.mic - c.last_mic);
  rises[static_cast<std::size_t>(step % Ring)] =
      static_cast<float>(std::max(0.0, c.reference - c.last_reference));
  c.last_mic = c.mic;
  c.last_reference = c.reference;
  c.mic = 0.0;
  c.reference = 0.0;
  std::size_t best = c.lag;
  for (std::size_t i = 0; i < Lags; ++i) {
    // A lag longer than the take so far reads the ring's zeros.
    const std::size_t slot = static_cast<std::size_t>((step + Ring - first_lag - i) % Ring);
    c.correlation[i] = keep * c.correlation[i] + mic_rise * static_cast<double>(rises[slot]);
    if (c.correlation[i] > c.correlation[best]) best = i;
  }
  if (best == c.lag || !(c.correlation[best] > SWITCH_RATIO * c.correlation[c.lag])) return false;
  c.lag = best;
  return true;
}

void clear(RiseCorrelation<OWN_SOUND_FINE_LAGS>& c, std::size_t lag) noexcept {
  c.correlation.fill(0.0);
  c.lag = lag;
}

// The fine range centred on the coarse lag, its lag in use the centre until it learns better.
void centre_fine(OwnSoundRemoval& r) noexcept {
  const std::size_t centre = r.coarse.lag * FINE_PER_STEP;
  r.fine_first = centre > OWN_SOUND_FINE_LAGS / 2 ? centre - OWN_SOUND_FINE_LAGS / 2 : 0;
  clear(r.fine, centre - r.fine_first);
}

void end_fine_step(OwnSoundRemoval& r) noexcept {
  const std::uint64_t step = r.consumed / OWN_SOUND_FINE_STEP - 1;
  const double keep = std::exp(-static_cast<double>(OWN_SOUND_FINE_STEP) / FORGET_SAMPLES);
  if (correlate_step(r.fine, r.fine_rises, step, r.fine_first, keep)) place_window(r);
}

void end_step(OwnSoundRemoval& r) noexcept {
  const std::uint64_t step = r.consumed / OWN_SOUND_STEP - 1;
  const double keep = std::exp(-static_cast<double>(OWN_SOUND_STEP) / FORGET_SAMPLES);
  if (!correlate_step(r.coarse, r.coarse_rises, step, 0, keep)) return;
  centre_fine(r);
  place_window(r);
}

// Whether an onset on the residual is the player's: see PLAYER_SHARE.
bool is_player(const OwnSoundRemoval& r, const Onset& onset) noexcept {
  const auto first = static_cast<std::uint64_t>(std::max(0.0, std::floor(onset.position)));
  double residual = 0.0;
  double mic = 0.0;
  for (std::uint64_t n = first; n < first + ONSET_HOP && n < r.consumed; ++n) {
    const std::size_t slot = static_cast<std::size_t>(n) & RECENT_MASK;
    residual += static_cast<double>(r.residual_energy[slot]);
    mic += static_cast<double>(r.mic_energy[slot]);
  }
  return residual > PLAYER_SHARE * mic && residual < PLAYER_MOST * mic;
}

// One hop ended: the detector looks at its residual.
std::size_t end_hop(OwnSoundRemoval& r, Onset* out, std::size_t capacity,
                    std::size_t written) noexcept {
  const double last_onset = r.detector.last_onset;
  const std::size_t n =
      detect_onsets(r.detector, r.pending.data(), ONSET_HOP, r.found.data(), r.found.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!is_player(r, r.found[i])) {
      // What is left of a click does not hide a hit just after it.
      r.detector.last_onset = last_onset;
      ++r.refused;
    } else if (out != nullptr && written < capacity) {
      out[written++] = r.found[i];
    } else {
      ++r.dropped;
    }
  }
  return written;
}

// The residual at sample `n`, whose reference sample is already in the ring.
float cancel(OwnSoundRemoval& r, std::uint64_t n, float mic) noexcept {
  const double entering = static_cast<double>(reference_at(r, n - r.window_start));
  const double leaving = static_cast<double>(reference_at(r, n - r.window_start - OWN_SOUND_TAPS));
  r.window_energy = std::max(0.0, r.window_energy + entering * entering - leaving * leaving);
  // Past samples are all silence once the last audible one left the window.
  const auto oldest = static_cast<std::int64_t>(n) - static_cast<std::int64_t>(r.window_start) -
                      static_cast<std::int64_t>(OWN_SOUND_TAPS - 1);
  if (static_cast<std::int64_t>(r.last_audible) <= oldest) return mic;
  const float* x = window_of(r, n);
  const double predicted = dot(r.weights.data(), x);
  const double error = static_cast<double>(mic) - predicted;
  const auto gain = static_cast<float>(STEP_SIZE * error / (r.window_energy + ENERGY_FLOOR));
  for (std::size_t j = 0; j < OWN_SOUND_TAPS; ++j) r.weights[j] += gain * x[j];
  r.mic_long +=
      r.trust_smoothing * (static_cast<double>(mic) * static_cast<double>(mic) - r.mic_long);
  r.residual_long += r.trust_smoothing * (error * error - r.residual_long);
  if (!(r.residual_long < TRUSTED_RATIO * r.mic_long)) return mic;
  return static_cast<float>(error);
}

template <std::size_t Lags>
void reset(RiseCorrelation<Lags>& c) noexcept {
  c.mic = 0.0;
  c.reference = 0.0;
  c.last_mic = 0.0;
  c.last_reference = 0.0;
  c.lag = 0;
  c.correlation.fill(0.0);
}

}  // namespace

void reset_own_sound_removal(OwnSoundRemoval& r, double sample_rate) noexcept {
  reset_onset_detector(r.detector, sample_rate);
  r.consumed = 0;
  reset(r.coarse);
  reset(r.fine);
  r.fine_first = 0;
  r.coarse_rises.fill(0.0F);
  r.fine_rises.fill(0.0F);
  r.window_start = 0;
  r.window_energy = 0.0;
  r.last_audible = 0;
  r.weights.fill(0.0F);
  r.reference.fill(0.0F);
  r.trust_smoothing = 1.0 / (TRUST_SECONDS * r.detector.sample_rate);
  r.mic_long = 0.0;
  r.residual_long = 0.0;
  r.mic_energy.fill(0.0F);
  r.residual_energy.fill(0.0F);
  r.pending.fill(0.0F);
  r.found.fill(Onset{});
  r.dropped = 0;
  r.refused = 0;
}

std::size_t hear_player(OwnSoundRemoval& r, const float* microphone, const float* reference,
                        float* residual, std::size_t count, Onset* out,
                        std::size_t capacity) noexcept {
  if (microphone == nullptr) return 0;
  std::size_t written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t n = r.consumed;
    const float mic = finite(microphone[i]);
    const float ref = reference == nullptr ? 0.0F : finite(reference[i]);
    const std::size_t slot = static_cast<std::size_t>(n) & HISTORY_MASK;
    r.reference[slot] = ref;
    r.reference[slot + OWN_SOUND_HISTORY] = ref;
    if (std::abs(ref) > AUDIBLE) r.last_audible = n + 1;
    const float e = cancel(r, n, mic);
    if (residual != nullptr) residual[i] = e;
    const std::size_t recent = static_cast<std::size_t>(n) & RECENT_MASK;
    r.residual_energy[recent] = e * e;
    r.mic_energy[recent] = mic * mic;
    r.pending[static_cast<std::size_t>(n % ONSET_HOP)] = e;
    const double mic_level = std::abs(static_cast<double>(mic));
    const double ref_level = std::abs(static_cast<double>(ref));
    r.coarse.mic += mic_level;
    r.coarse.reference += ref_level;
    r.fine.mic += mic_level;
    r.fine.reference += ref_level;
    r.consumed = n + 1;
    if (r.consumed % OWN_SOUND_FINE_STEP == 0) end_fine_step(r);
    if (r.consumed % OWN_SOUND_STEP == 0) end_step(r);
    if (r.consumed % ONSET_HOP == 0) written = end_hop(r, out, capacity, written);
  }
  return written;
}

std::size_t own_sound_delay(const OwnSoundRemoval& r) noexcept { return round_trip(r); }

}  // namespace pendalo::core
