#pragma once
// How a launch claims the single instance, whatever the system: the order of trying the lock and
// reaching the running instance, and how long to keep at it. Each platform supplies the steps
// (a lock and a connection of its own kind); the decisions are made here.
#include <chrono>
#include <functional>
#include <string>

#include "pendalo/host/hand_over_pacing.hpp"
#include "pendalo/host/handover.hpp"
#include "pendalo/host/result.hpp"

namespace pendalo::host {

enum class InstanceRole {
  primary,      // first instance: listens for hand-overs
  handed_over,  // another instance runs and has our arguments: exit 0 without a window
  unguarded,    // no guard could be set up, or the running one cannot be reached: start anyway
};

// How long a launch keeps trying. A first instance that is starting (lock taken, not yet
// listening) or ending (no longer listening, lock not yet released) is waited for by retrying the
// lock and the connection together; one that takes the hand-over but never answers is given
// `answer_wait` before this launch opens its own window.
struct ClaimPatience {
  std::chrono::milliseconds answer_wait = hand_over_pacing::answer_wait;
  std::chrono::milliseconds retry_pause{25};
  int attempts = 40;
};

enum class Locked { mine, taken, failed };

struct LockAttempt {
  Locked outcome;
  std::string reason;  // why the lock failed
};

enum class Reached { answered, not_listening, silent, failed };

struct HandOverAttempt {
  Reached outcome;
  std::string reason;  // why it was silent or failed
};

// The platform's part of a claim. `try_lock` never waits; `hand_over` sends the frame to the
// running instance and waits at most `ClaimPatience::answer_wait` for its answer; `pause` sleeps.
struct ClaimSteps {
  std::function<LockAttempt()> try_lock;
  std::function<HandOverAttempt()> hand_over;
  std::function<void(std::chrono::milliseconds)> pause;
};

// What the launch is to do: with `primary` the lock is held and the platform starts listening.
struct ClaimDecision {
  InstanceRole role;
  std::string reason;  // why the claim is unguarded, for diagnostics
};

ClaimDecision decide_claim(const ClaimSteps& steps, const ClaimPatience& patience);

// What of `mine` fits in one frame: the program path and token always, the working directory
// when it fits, and each later argument whole, in order, while it fits. The wire format stays
// as it is, so a running instance of an earlier release still reads the frame.
HandOver fitting_hand_over(const HandOver& mine);

// The frame a launch sends: all of `mine`, or what fits of it (fitting_hand_over) rather than
// nothing handed over and a second window opened. The launch names what was left out.
Result<std::string> claim_frame(const HandOver& mine);

}  // namespace pendalo::host
