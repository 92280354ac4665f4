// The platform interface's single instance on POSIX: the flock guard and Unix-socket listener of
// instance_guard.cpp, handed to the portable start-up as an Inbox.
#include "pendalo/host/instance_guard.hpp"
#include "pendalo/host/platform.hpp"

namespace pendalo::host::platform {

struct Inbox::State {
  PrimaryInstance primary;
};

Inbox::Inbox(std::unique_ptr<State> state) : state_(std::move(state)) {}
Inbox::Inbox(Inbox&&) noexcept = default;
Inbox& Inbox::operator=(Inbox&&) noexcept = default;
Inbox::~Inbox() = default;

WakeHandle Inbox::wake_handle() const { return {state_->primary.listener.ready_fd()}; }

std::vector<HandOver> Inbox::receive(Clock::time_point now) {
  return state_->primary.listener.service(now);
}

SingleInstance claim_single_instance(const HandOver& mine) {
  auto claim = claim_for_current_user(mine);
  if (!claim.primary) return {claim.role, std::nullopt, std::move(claim.reason)};
  return {claim.role, Inbox(std::make_unique<Inbox::State>(std::move(*claim.primary))), {}};
}

}  // namespace pendalo::host::platform
