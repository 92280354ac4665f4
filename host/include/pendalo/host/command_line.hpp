#pragma once
// What the program is asked to do by its arguments: open its window (with a deep link or not),
// print its help or version, or render a scheme file to a sound file without a window. Pure: the
// arguments in, a command or the one-line reason for refusing them out.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pendalo/host/result.hpp"

namespace pendalo::host {

struct ExportJob {
  std::string out;
  std::string from;
  // At most one of the two. With neither, the page renders a scheme for a minute and a
  // routine whole; a routine's `bars` is what its open parts last.
  std::optional<double> seconds;
  std::optional<double> bars;
  int sample_rate = 48000;
  int bits = 24;
};

enum class CommandKind { window, help, version, export_file };

struct Command {
  CommandKind kind = CommandKind::window;
  // For `window`: the deep link a first start records, if any.
  std::optional<std::string> deep_link;
  ExportJob job;
};

// Arguments beginning with "--" are options; anything else keeps its old meaning (a deep link,
// or nothing). Unknown options, missing or malformed values and contradictions are refused.
Result<Command> parse_command_line(const std::vector<std::string>& args);

// The text `--help` prints: every option, one per line.
std::string_view help_text();

}  // namespace pendalo::host
