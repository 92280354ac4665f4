#pragma once
// Who runs this process and who runs another, by the security identifier (SID) of their tokens.
// The hand-over pipe is named after the SID, admits only it, and is trusted only when the
// process at the other end runs as it.
#include <windows.h>

#include <string>
#include <vector>

#include "pendalo/host/result.hpp"

namespace pendalo::host::windows {

// The user's SID as the token holds it.
struct UserSid {
  std::vector<unsigned char> bytes;
  PSID get() const { return const_cast<unsigned char*>(bytes.data()); }
};

Result<UserSid> current_user();

// "S-1-5-21-...".
std::string sid_text(const UserSid& user);

// Whether process `pid` runs as `user`. A process whose token cannot be read (another user's,
// one that ended) does not.
bool process_runs_as(unsigned long pid, const UserSid& user);

// Security attributes whose descriptor admits `user` alone; they keep what they point to alive.
struct OwnerOnly {
  SECURITY_ATTRIBUTES attributes{};
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  OwnerOnly() = default;
  OwnerOnly(const OwnerOnly&) = delete;
  OwnerOnly& operator=(const OwnerOnly&) = delete;
  ~OwnerOnly();
};

Outcome admit_only(const UserSid& user, OwnerOnly& out);

}  // namespace pendalo::host::windows
