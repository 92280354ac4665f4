// A second launch in a process of its own: hand_over_client <folder> <pipe name> [arguments...]
// claims the instance with its real command line and working directory. Exit status: 0 handed
// over, 1 became the running instance, 2 unguarded (the reason on standard error), 3 misused.
#include <cstdio>

#include "pendalo/host/platform.hpp"
#include "pendalo/host/windows/instance_guard.hpp"

using namespace pendalo::host;

int main() {
  auto args = platform::arguments(0, nullptr);
  if (args.size() < 3) return 3;
  auto claim = windows::claim_instance(args[1], args[2], {args, platform::working_directory(), ""});
  switch (claim.role) {
    case InstanceRole::handed_over:
      return 0;
    case InstanceRole::primary:
      return 1;
    case InstanceRole::unguarded:
      break;
  }
  std::fprintf(stderr, "%s\n", claim.reason.c_str());
  return 2;
}
