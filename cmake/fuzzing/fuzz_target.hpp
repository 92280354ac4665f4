#pragma once
// The one shape every fuzz target has: a function that takes one input and drives one boundary
// with it, checking the rules that boundary promises. The entry point libFuzzer calls
// (fuzz_main.cpp) is shared, so a target is only its own `exercise`.
#include <cstdint>
#include <span>

namespace pendalo::fuzz {

// Defined once by each target.
void exercise(std::span<const std::uint8_t> input);

// A broken rule is a finding like a crash: said on standard error, then abort(), so that
// libFuzzer keeps the input that broke it.
[[noreturn]] void broken(const char* rule, const char* file, int line);

}  // namespace pendalo::fuzz

#define PENDALO_FUZZ_CHECK(rule) \
  ((rule) ? static_cast<void>(0) : ::pendalo::fuzz::broken(#rule, __FILE__, __LINE__))
