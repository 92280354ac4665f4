#include "pendalo/core/onset_detector.hpp"

#include <algorithm>
#include <cmath>

#include "pendalo/core/pendulum.hpp"

namespace pendalo::core {

namespace {

constexpr double DEFAULT_RATE = 48000.0;
constexpr double REFRACTORY_SECONDS = 0.02;
// Magnitudes are scaled so a full-scale sine's bin reads about 0.5; the gain puts the log's
// knee near -55 dBFS, so quiet hits count as rises while a silent room stays near zero.
constexpr float LOG_GAIN = 1000.0F;
// A peak must rise half as high again as the median of recent flux, plus the floor, so steady
// noise and reverberant tails, whose flux is flat, give no onsets.
constexpr float THRESHOLD_RATIO = 1.5F;
constexpr float THRESHOLD_FLOOR = 0.1F;
// The refinement compares the mean energy of the signal's first difference just after and just
// before each candidate sample; the difference keeps a low note's ring from hiding a soft hit.
// The span after is short, so a single sharp step is placed within a few samples.
constexpr std::size_t REFINE_BEFORE = 64;
constexpr std::size_t REFINE_AFTER = 8;
constexpr double REFINE_FLOOR = 1e-12;
constexpr std::size_t SIGNAL_MASK = ONSET_SIGNAL_HISTORY - 1;

static_assert((ONSET_FRAME & (ONSET_FRAME - 1)) == 0, "the transform is radix 2");
static_assert((ONSET_SIGNAL_HISTORY & SIGNAL_MASK) == 0, "the signal ring is indexed by mask");
static_assert(ONSET_SIGNAL_HISTORY >= ONSET_FRAME + 2 * ONSET_HOP + REFINE_BEFORE + 1,
              "the refinement reads a frame, a hop and its span before back");
static_assert(REFINE_AFTER <= ONSET_HOP, "the refinement reads no sample not yet fed");

float sample_at(const OnsetDetector& d, std::uint64_t n) noexcept {
  return d.signal[static_cast<std::size_t>(n) & SIGNAL_MASK];
}

void transform(OnsetDetector& d) noexcept {
  for (std::size_t i = 0; i < ONSET_FRAME; ++i) {
    const std::size_t j = d.bit_reverse[i];
    if (j > i) {
      std::swap(d.re[i], d.re[j]);
      std::swap(d.im[i], d.im[j]);
    }
  }
  for (std::size_t size = 2; size <= ONSET_FRAME; size *= 2) {
    const std::size_t half = size / 2;
    const std::size_t step = ONSET_FRAME / size;
    for (std::size_t start = 0; start < ONSET_FRAME; start += size) {
      for (std::size_t k = 0; k < half; ++k) {
        const float wr = d.twiddle_re[k * step];
        const float wi = d.twiddle_im[k * step];
        const std::size_t a = start + k;
        const std::size_t b = a + half;
        const float tr = d.re[b] * wr - d.im[b] * wi;
        const float ti = d.re[b] * wi + d.im[b] * wr;
        d.re[b] = d.re[a] - tr;
        d.im[b] = d.im[a] - ti;
        d.re[a] += tr;
        d.im[a] += ti;
      }
    }
  }
}

// The half-wave rectified rise of the log magnitudes from the last frame, per bin.
float frame_flux(OnsetDetector& d) noexcept {
  const std::uint64_t first = d.consumed - ONSET_FRAME;
  for (std::size_t i = 0; i < ONSET_FRAME; ++i) {
    d.re[i] = sample_at(d, first + i) * d.window[i];
    d.im[i] = 0.0F;
  }
  transform(d);
  constexpr float SCALE = 2.0F / static_cast<float>(ONSET_FRAME);
  float flux = 0.0F;
  for (std::size_t k = 0; k < ONSET_BINS; ++k) {
    const float magnitude = std::sqrt(d.re[k] * d.re[k] + d.im[k] * d.im[k]) * SCALE;
    const float level = std::log1p(LOG_GAIN * magnitude);
    flux += std::max(0.0F, level - d.log_magnitude[k]);
    d.log_magnitude[k] = level;
  }
  return flux / static_cast<float>(ONSET_BINS);
}

float median_flux(const OnsetDetector& d) noexcept {
  std::array<float, ONSET_FLUX_HISTORY> sorted = d.flux_history;
  const std::size_t n = std::min(d.flux_count, ONSET_FLUX_HISTORY);
  auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(n / 2);
  std::nth_element(sorted.begin(), middle, sorted.begin() + static_cast<std::ptrdiff_t>(n));
  return n == 0 ? 0.0F : *middle;
}

double difference_energy(const OnsetDetector& d, std::uint64_t n) noexcept {
  const double delta =
      static_cast<double>(sample_at(d, n)) - static_cast<double>(sample_at(d, n - 1));
  return delta * delta;
}

// The sample where the first difference's energy rises most, relative to just before it,
// among those the peak frame (ending at `end`) and the hop before it could have seen begin.
double refine(const OnsetDetector& d, std::uint64_t end) noexcept {
  const std::uint64_t lowest = ONSET_FRAME + ONSET_HOP + REFINE_BEFORE + 1;
  const std::uint64_t first = end < lowest ? REFINE_BEFORE + 1 : end - ONSET_FRAME - ONSET_HOP;
  double before = 0.0;
  double after = 0.0;
  for (std::size_t i = 0; i < REFINE_BEFORE; ++i) before += difference_energy(d, first - 1 - i);
  for (std::size_t i = 0; i < REFINE_AFTER; ++i) after += difference_energy(d, first + i);
  std::uint64_t best = first;
  double best_ratio = -1.0;
  for (std::uint64_t n = first; n < end; ++n) {
    const double ratio =
        (after / REFINE_AFTER + REFINE_FLOOR) / (before / REFINE_BEFORE + REFINE_FLOOR);
    if (ratio > best_ratio) {
      best_ratio = ratio;
      best = n;
    }
    const double entering = difference_energy(d, n);
    before += entering - difference_energy(d, n - REFINE_BEFORE);
    after += difference_energy(d, n + REFINE_AFTER) - entering;
  }
  return static_cast<double>(best);
}

// One frame ends at `d.consumed`; the frame a hop before it is an onset if its flux is a local
// peak above its threshold and the refined attack is past the refractory time.
bool analyse_frame(OnsetDetector& d, Onset& onset) noexcept {
  const double flux = static_cast<double>(frame_flux(d));
  const double threshold = static_cast<double>(THRESHOLD_FLOOR + THRESHOLD_RATIO * median_flux(d));
  const bool peak = d.flux_prev > d.flux_prev2 && d.flux_prev >= flux &&
                    d.flux_prev > d.threshold_prev && d.flux_count > 1;
  bool found = false;
  if (peak) {
    const double position = refine(d, d.consumed - ONSET_HOP);
    if (position - d.last_onset >= d.refractory) {
      onset = {position, d.flux_prev};
      d.last_onset = position;
      found = true;
    }
  }
  d.flux_history[d.flux_count % ONSET_FLUX_HISTORY] = static_cast<float>(flux);
  ++d.flux_count;
  d.flux_prev2 = d.flux_prev;
  d.flux_prev = flux;
  d.threshold_prev = threshold;
  return found;
}

}  // namespace

void reset_onset_detector(OnsetDetector& d, double sample_rate) noexcept {
  const bool valid = std::isfinite(sample_rate) && sample_rate > 0.0;
  d.sample_rate = valid ? sample_rate : DEFAULT_RATE;
  d.refractory = REFRACTORY_SECONDS * d.sample_rate;
  d.last_onset = -1e300;
  d.consumed = 0;
  d.dropped = 0;
  d.flux_prev = 0.0;
  d.flux_prev2 = 0.0;
  d.threshold_prev = 0.0;
  d.flux_count = 0;
  for (std::size_t i = 0; i < ONSET_FRAME; ++i) {
    const double phase = 2.0 * PI * static_cast<double>(i) / ONSET_FRAME;
    d.window[i] = static_cast<float>(0.5 - 0.5 * std::cos(phase));
    std::size_t reversed = 0;
    for (std::size_t bit = 1, mirror = ONSET_FRAME / 2; bit < ONSET_FRAME; bit *= 2, mirror /= 2) {
      if ((i & bit) != 0) reversed |= mirror;
    }
    d.bit_reverse[i] = static_cast<std::uint16_t>(reversed);
  }
  for (std::size_t k = 0; k < ONSET_FRAME / 2; ++k) {
    const double phase = -2.0 * PI * static_cast<double>(k) / ONSET_FRAME;
    d.twiddle_re[k] = static_cast<float>(std::cos(phase));
    d.twiddle_im[k] = static_cast<float>(std::sin(phase));
  }
  d.re.fill(0.0F);
  d.im.fill(0.0F);
  d.log_magnitude.fill(0.0F);
  d.flux_history.fill(0.0F);
  d.signal.fill(0.0F);
}

std::size_t detect_onsets(OnsetDetector& d, const float* samples, std::size_t count, Onset* out,
                          std::size_t capacity) noexcept {
  if (samples == nullptr) return 0;
  std::size_t written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float sample = samples[i];
    d.signal[static_cast<std::size_t>(d.consumed) & SIGNAL_MASK] =
        std::isfinite(sample) ? sample : 0.0F;
    ++d.consumed;
    if (d.consumed % ONSET_HOP != 0 || d.consumed < ONSET_FRAME) continue;
    Onset onset{};
    if (!analyse_frame(d, onset)) continue;
    if (out != nullptr && written < capacity) {
      out[written++] = onset;
    } else {
      ++d.dropped;
    }
  }
  return written;
}

std::size_t max_onsets_for(std::size_t count) noexcept {
  // At most one onset per analysed frame, and a block ends at most count / hop + 1 frames.
  return count / ONSET_HOP + 1;
}

}  // namespace pendalo::core
