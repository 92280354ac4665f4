#include "pendalo/host/instance_claim.hpp"

namespace pendalo::host {

ClaimDecision decide_claim(const ClaimSteps& steps, const ClaimPatience& patience) {
  // A running instance holds the lock a moment before it listens and stops listening a moment
  // before it lets go of the lock; a launch in either moment tries both again.
  for (int attempt = 1;; ++attempt) {
    auto lock = steps.try_lock();
    switch (lock.outcome) {
      case Locked::mine:
        return {InstanceRole::primary, {}};
      case Locked::failed:
        return {InstanceRole::unguarded, lock.reason};
      case Locked::taken:
        break;
    }
    auto reached = steps.hand_over();
    switch (reached.outcome) {
      case Reached::answered:
        return {InstanceRole::handed_over, {}};
      case Reached::failed:
        return {InstanceRole::unguarded, reached.reason};
      case Reached::silent:
        // It may have been ending: then the lock is free now and this launch takes over.
        if (steps.try_lock().outcome == Locked::mine) return {InstanceRole::primary, {}};
        return {InstanceRole::unguarded, reached.reason};
      case Reached::not_listening:
        break;
    }
    if (attempt >= patience.attempts)
      return {InstanceRole::unguarded, "the running instance holds its lock but does not listen"};
    steps.pause(patience.retry_pause);
  }
}

Result<std::string> claim_frame(const HandOver& mine) {
  auto frame = encode_hand_over(mine);
  if (frame) return frame;
  return encode_hand_over(
      {{mine.args.empty() ? std::string() : mine.args.front()}, {}, mine.activation_token});
}

}  // namespace pendalo::host
