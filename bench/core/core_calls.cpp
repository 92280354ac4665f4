// Runs one core operation N times so that callgrind can count its instructions per call:
//   core_calls <operation> <N>
// Each operation's loop body is its own non-inlined function, which callgrind collects alone.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pendalo/core/gesture.hpp"
#include "pendalo/core/motion.hpp"
#include "pendalo/core/schedule.hpp"

namespace core = pendalo::core;

namespace {
volatile double sink;

__attribute__((noinline)) void op_angle_at(const core::Motion& m, double t) {
  sink = core::angle_at(m, t);
}

__attribute__((noinline)) void op_beats_until(core::Schedule& s, double horizon, double* out) {
  const std::uint64_t n = core::strikes_due(s, horizon);
  sink = static_cast<double>(core::take_strikes(s, n, out));
}

// The floor for angle_at: the one cosine it cannot avoid.
__attribute__((noinline)) void op_cos(double t) { sink = std::cos(t); }

__attribute__((noinline)) void op_on_move(core::Gesture& g, double x, double y) {
  sink = static_cast<double>(core::on_move(g, x, y));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: core_calls angle_at|cos|beats_until_empty|beats_until_one|beats_until_subdivided|on_move N\n");
    return 2;
  }
  const char* op = argv[1];
  const long n = std::strtol(argv[2], nullptr, 10);
  double out[16];
  if (std::strcmp(op, "angle_at") == 0) {
    const core::Motion m = core::make_motion(120, 0, 0.6);
    for (long i = 0; i < n; ++i) op_angle_at(m, 0.001 * static_cast<double>(i));
  } else if (std::strcmp(op, "cos") == 0) {
    for (long i = 0; i < n; ++i) op_cos(0.001 * static_cast<double>(i));
  } else if (std::strcmp(op, "beats_until_empty") == 0) {
    core::Schedule s = core::make_schedule(120, 1e9, 4);
    for (long i = 0; i < n; ++i) op_beats_until(s, 0.001 * static_cast<double>(i), out);
  } else if (std::strcmp(op, "beats_until_one") == 0) {
    core::Schedule s = core::make_schedule(300, 0, 4);
    for (long i = 0; i < n; ++i) op_beats_until(s, 0.2 * static_cast<double>(i) + 0.1, out);
  } else if (std::strcmp(op, "beats_until_subdivided") == 0) {
    // Four strikes a beat, one of three beats silent: a poll every 25 ms, as the engine does.
    core::Schedule s = core::make_schedule(300, 0, 4);
    core::set_rhythm(s, 4, 3, 0b011011);
    for (long i = 0; i < n; ++i) op_beats_until(s, 0.025 * static_cast<double>(i) + 0.1, out);
  } else if (std::strcmp(op, "on_move") == 0) {
    core::Gesture g = core::make_gesture({640, -24, 300, 128, 160, 600, 800, 112, 16});
    core::on_down(g, 640, 276);
    for (long i = 0; i < n; ++i) op_on_move(g, 400 + static_cast<double>(i % 400), 300);
  } else {
    std::fprintf(stderr, "unknown operation %s\n", op);
    return 2;
  }
  return 0;
}
