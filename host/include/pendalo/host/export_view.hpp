#pragma once
// Which view renders an export from the command line. With a display to open it is the window's
// own engine, drawn off screen, as it always was; with none (over SSH, in a build script) it is
// the same page in a headless web view, which runs as a program of its own beside this one (the
// two WebKit ports export the same names and cannot share a process).
#include <string>
#include <string_view>
#include <vector>

namespace pendalo::host {

// The headless program's name.
inline constexpr std::string_view headless_export_program = "pendalo-headless-export";

// True for an export (as parse_command_line reads the arguments) when neither an X display nor
// a Wayland one is named in the environment.
bool export_needs_headless_view(const std::vector<std::string>& args, const char* display,
                                const char* wayland_display);

// Where the headless program is looked for, from this program's own path: beside it (the build
// tree), then in the installed layout, `libexec_from_bin` being the libexec folder as seen from
// the program's own folder.
std::vector<std::string> headless_export_paths(std::string_view program_path,
                                               std::string_view libexec_from_bin);

}  // namespace pendalo::host
