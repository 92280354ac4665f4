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

HandOver fitting_hand_over(const HandOver& mine) {
  HandOver out{
      {mine.args.empty() ? std::string() : mine.args.front()}, mine.cwd, mine.activation_token};
  // Each text goes as its 4-byte length and its bytes, after the header and the count.
  auto room_for = [](const std::string& text) { return 4 + text.size(); };
  std::size_t used = hand_over_header_bytes + 4 + room_for(out.args.front()) + room_for(out.cwd) +
                     room_for(out.activation_token);
  if (used > max_hand_over_bytes) {
    used -= out.cwd.size();
    out.cwd.clear();
  }
  for (std::size_t i = 1; i < mine.args.size(); ++i) {
    if (used + room_for(mine.args[i]) > max_hand_over_bytes) continue;
    used += room_for(mine.args[i]);
    out.args.push_back(mine.args[i]);
  }
  return out;
}

Result<std::string> claim_frame(const HandOver& mine) {
  auto frame = encode_hand_over(mine);
  if (frame) return frame;
  return encode_hand_over(fitting_hand_over(mine));
}

}  // namespace pendalo::host
