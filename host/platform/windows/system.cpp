// The platform interface on Windows.
#include <windows.h>

#include "pendalo/host/platform.hpp"
#include "pendalo/host/windows/user_folders.hpp"
#include "pendalo/host/windows/wide_text.hpp"

namespace pendalo::host::platform {

// The C runtime's argv is in the ANSI code page, which loses what it cannot spell; the UTF-16
// command line holds the arguments as the launcher gave them.
std::vector<std::string> arguments(int, char**) {
  return windows::arguments_from_command_line(::GetCommandLineW());
}

std::string working_directory() {
  DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring buffer(size, L'\0');
  DWORD length = ::GetCurrentDirectoryW(size, buffer.data());
  if (length == 0 || length >= size) return {};
  buffer.resize(length);
  return windows::utf8_from_wide(buffer);
}

// Windows has no launcher token: the launch lends the running instance its right to come
// forward during the hand-over instead (AllowSetForegroundWindow).
std::string activation_token() { return {}; }

// The WebView2 view renders unseen without a display of its own: no other program is needed.
std::optional<int> export_without_display(const std::vector<std::string>&) { return std::nullopt; }

Result<ProfileDirs> profile_folders() {
  auto base = windows::local_app_data_for_process();
  if (!base) return base.error();
  return windows::profile_dirs_in(base.value());
}

// A console answers GetConsoleMode; a file or a pipe does not.
bool error_output_is_terminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// Ctrl-C on Windows is a console event, not a signal: nothing to note here.
void note_stop_signals() {}
std::string_view noted_stop_signal() { return {}; }

}  // namespace pendalo::host::platform
