/*
 * Decides whether an export must run without a visible window, and where the program for that is
 * found. A headless view is needed only when neither display value is set and the command line
 * parses as a file export.
 */
#include "pendalo/host/export_view.hpp"

#include "pendalo/host/command_line.hpp"

namespace pendalo::host {
namespace {

bool named(const char* variable) { return variable != nullptr && variable[0] != '\0'; }

}  // namespace

bool export_needs_headless_view(const std::vector<std::string>& args, const char* display,
                                const char* wayland_display) {
  if (named(display) || named(wayland_display)) return false;
  auto command = parse_command_line(args);
  return command && command.value().kind == CommandKind::export_file;
}

std::vector<std::string> headless_export_paths(std::string_view program_path,
                                               std::string_view libexec_from_bin) {
  // Given "/usr/bin/pendalo" and "../libexec", this yields "/usr/bin/<name>" and
  // "/usr/bin/../libexec/<name>". A path without a slash has no folder, so it gives no candidates.
  const auto slash = program_path.rfind('/');
  if (slash == std::string_view::npos) return {};
  const std::string folder(program_path.substr(0, slash + 1));
  const std::string name(headless_export_program);
  return {folder + name, folder + std::string(libexec_from_bin) + "/" + name};
}

}  // namespace pendalo::host
