/*
 * Gives a pendulum's angle over time: held at its amplitude until start, then a cosine that
 * reaches the opposite extreme after each beat.
 */
#include "pendalo/core/motion.hpp"

#include <cmath>

#include "pendalo/core/pendulum.hpp"

namespace pendalo::core {

Motion make_motion(double tempo, double start, double amplitude) noexcept {
  return {start, beat_duration_for(tempo), amplitude};
}

double angle_at(const Motion& motion, double time) noexcept {
  if (time <= motion.start) return motion.amplitude;
  const double phase = (time - motion.start) * PI / motion.beat_duration;
  return motion.amplitude * std::cos(phase);
}

}  // namespace pendalo::core
