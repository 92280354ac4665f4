#pragma once

namespace pendalo::core {

// Every clamp in the core raises to the lower bound first, then lowers to the upper bound.
// A NaN value fails both comparisons and passes through, so NaN input propagates instead of
// being hidden behind a plausible number.
constexpr double clamp(double value, double lower, double upper) noexcept {
  if (value < lower) value = lower;
  if (value > upper) value = upper;
  return value;
}

}  // namespace pendalo::core
