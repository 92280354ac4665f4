/*
 * Reads a process token's user as a copied SID, to compare processes and to build a descriptor
 * that admits that user alone. current_user and process_runs_as both go through user_of_process,
 * which opens the token and reads TokenUser. admit_only fills an OwnerOnly, whose destructor frees
 * the descriptor its attributes point at. Those attributes stay valid only while that OwnerOnly
 * lives.
 */
#include "pendalo/host/windows/user_identity.hpp"

#include <sddl.h>

#include "pendalo/host/windows/handle.hpp"
#include "pendalo/host/windows/wide_text.hpp"

namespace pendalo::host::windows {
namespace {

Result<UserSid> user_of_token(HANDLE token) {
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  // The first call only reports the needed size. A size of zero means the token could not be read
  // at all.
  if (size == 0) return Error{system_error("cannot read the user of a token", ::GetLastError())};
  std::vector<unsigned char> buffer(size);
  if (::GetTokenInformation(token, TokenUser, buffer.data(), size, &size) == 0)
    return Error{system_error("cannot read the user of a token", ::GetLastError())};
  // The SID points inside buffer, so it is copied into user before buffer goes out of scope.
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  DWORD length = ::GetLengthSid(sid);
  UserSid user;
  user.bytes.resize(length);
  ::CopySid(length, user.bytes.data(), sid);
  return user;
}

Result<UserSid> user_of_process(HANDLE process) {
  HANDLE raw = nullptr;
  if (::OpenProcessToken(process, TOKEN_QUERY, &raw) == 0)
    return Error{system_error("cannot open a process token", ::GetLastError())};
  Handle token(raw);
  return user_of_token(token.get());
}

}  // namespace

Result<UserSid> current_user() { return user_of_process(::GetCurrentProcess()); }

std::string sid_text(const UserSid& user) {
  LPWSTR text = nullptr;
  if (::ConvertSidToStringSidW(user.get(), &text) == 0) return {};
  std::string out = utf8_from_wide(text);
  ::LocalFree(text);
  return out;
}

bool process_runs_as(unsigned long pid, const UserSid& user) {
  Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  // Answers false when the process cannot be opened or its token read, for instance when the
  // process is gone.
  if (!process) return false;
  auto owner = user_of_process(process.get());
  return owner && ::EqualSid(owner.value().get(), user.get()) != 0;
}

OwnerOnly::~OwnerOnly() {
  if (descriptor != nullptr) ::LocalFree(descriptor);
}

Outcome admit_only(const UserSid& user, OwnerOnly& out) {
  // Protected (P): nothing inherited, and one entry, granting the user everything: no other
  // account is admitted to open the pipe or to serve another instance of it.
  std::wstring sddl = L"D:P(A;;GA;;;" + wide_from_utf8(sid_text(user)) + L")";
  if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                             &out.descriptor, nullptr) == 0)
    return Error{system_error("cannot make the pipe's security descriptor", ::GetLastError())};
  out.attributes.nLength = sizeof(out.attributes);
  out.attributes.lpSecurityDescriptor = out.descriptor;
  out.attributes.bInheritHandle = FALSE;
  return success();
}

}  // namespace pendalo::host::windows
