#include <gtest/gtest.h>

#include <chrono>

#include "pendalo/host/hand_over_pacing.hpp"

using namespace pendalo::host;
using std::chrono::milliseconds;

TEST(HandOverPacing, ThePauseAfterARefusalDoublesUpToItsCeiling) {
  struct Case {
    milliseconds last, next;
  };
  const Case cases[] = {
      {milliseconds{0}, milliseconds{100}},   // the first refusal since listening worked
      {milliseconds{-5}, milliseconds{100}},  // a reset that went below zero starts over
      {milliseconds{100}, milliseconds{200}},   {milliseconds{800}, milliseconds{1600}},
      {milliseconds{1000}, milliseconds{1600}},  // capped, not 2000
      {milliseconds{1600}, milliseconds{1600}},  // refusals that go on keep the ceiling
  };
  for (const auto& c : cases)
    EXPECT_EQ(hand_over_pacing::next_backoff(c.last), c.next) << c.last.count() << " ms before";
}
