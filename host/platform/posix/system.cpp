#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "pendalo/host/platform.hpp"

namespace pendalo::host::platform {
namespace {

// The user's home folder from the system's user database, for when HOME is unset.
std::string user_home() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? std::string(entry->pw_dir) : std::string();
}

}  // namespace

// POSIX hands the arguments over as the bytes the launcher gave, which are UTF-8 on any
// desktop this runs on.
std::vector<std::string> arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string working_directory() {
  std::string buffer(4096, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  buffer.resize(buffer.find('\0'));
  return buffer;
}

std::string activation_token() {
  return activation_token_from(std::getenv("XDG_ACTIVATION_TOKEN"),
                               std::getenv("DESKTOP_STARTUP_ID"));
}

Result<ProfileDirs> profile_folders() {
  return profile_dirs(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_CACHE_HOME"),
                      std::getenv("HOME"), user_home());
}

bool error_output_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

namespace {

volatile std::sig_atomic_t noted_signal = 0;

extern "C" void note_signal(int signal) {
  if (noted_signal == 0) noted_signal = signal;
}

}  // namespace

void note_stop_signals() {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  // Reset to the default in the programs the engine starts, as every handler is across exec.
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

std::string_view noted_stop_signal() {
  switch (noted_signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return {};
  }
}

}  // namespace pendalo::host::platform
