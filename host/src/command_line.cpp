/*
 * Turns the program's arguments into a command. With no option it is a plain launch with an
 * optional deep link, and with a lone --help or --version it is that request. Anything else is a
 * headless export whose options are read as name-value pairs. Every error message has its control
 * bytes replaced.
 */
#include "pendalo/host/command_line.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "pendalo/host/deep_link.hpp"
#include "pendalo/host/sound_format.hpp"

namespace pendalo::host {
namespace {

// More than two characters, so "--" alone and single-dash words are not options.
bool is_option(std::string_view arg) { return arg.size() > 2 && arg.substr(0, 2) == "--"; }

// The options an export takes, each with a value.
constexpr std::array<std::string_view, 6> export_options = {"--export", "--from", "--seconds",
                                                            "--bars",   "--rate", "--bits"};

bool alone_option(std::string_view arg) { return arg == "--help" || arg == "--version"; }

// A whole argument as a plain positive-or-zero decimal ("8", "2.5", "0.75"), or nothing: no
// sign, spaces, exponent, hexadecimal, "inf" or "nan", which the C library's readers would take.
std::optional<double> number(const std::string& text) {
  // Digits are required on both sides of a point, so "2.5" passes while ".5", "2." and "1.2.3"
  // fail.
  if (text.empty() || text.size() > 64) return std::nullopt;
  auto point = text.find('.');
  auto digits = [](std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  std::string_view view(text);
  if (!digits(view.substr(0, point))) return std::nullopt;
  if (point != std::string::npos && !digits(view.substr(point + 1))) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<int> whole(const std::string& text) {
  int value = 0;
  // Accepts a leading minus but no plus, spaces or trailing text. An empty text or a value beyond
  // int gives nullopt, which checked_rate and checked_bits receive with the original text.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Result<Command> parse_export(const std::vector<std::string>& args) {
  Command command;
  command.kind = CommandKind::export_file;
  ExportJob& job = command.job;
  bool has_out = false;
  bool has_from = false;
  // Index 0 is the program. From 1 on, every argument must be an option name followed by its
  // value.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (!is_option(name)) return Error{"unexpected argument " + name};
    if (alone_option(name)) return Error{name + " takes no other arguments"};
    if (std::find(export_options.begin(), export_options.end(), name) == export_options.end())
      return Error{"unknown option " + name};
    if (i + 1 >= args.size()) return Error{name + " needs a value"};
    const std::string& value = args[++i];
    if (name == "--export") {
      if (has_out) return Error{"--export is given twice"};
      if (auto container = container_for(value); !container) return container.error();
      job.out = value;
      has_out = true;
    } else if (name == "--from") {
      if (has_from) return Error{"--from is given twice"};
      if (value.empty()) return Error{"--from needs a file"};
      job.from = value;
      has_from = true;
    } else if (name == "--seconds" || name == "--bars") {
      // Either length option is refused once one is set, so "--bars 4 --seconds 8" and "--bars 4
      // --bars 8" both fail.
      if (job.seconds || job.bars) return Error{"give one length: --seconds or --bars, once"};
      auto amount = number(value);
      // "0" passes number but is refused here, while "-1" is already refused by number.
      if (!amount || *amount <= 0) return Error{name + " must be a positive number, not " + value};
      (name == "--seconds" ? job.seconds : job.bars) = *amount;
    } else if (name == "--rate") {
      // --rate and --bits have no repeat check, so a later one replaces the earlier value.
      auto rate = checked_rate(whole(value), value);
      if (!rate) return rate.error();
      job.sample_rate = rate.value();
    } else if (name == "--bits") {
      auto bits = checked_bits(whole(value), value);
      if (!bits) return bits.error();
      job.bits = bits.value();
    }
  }
  if (!has_out) return Error{"--export needs an output file"};
  if (!has_from) return Error{"--export needs --from FILE.pendalo"};
  return command;
}

}  // namespace

Result<Command> parse_command_line(const std::vector<std::string>& args) {
  bool any_option = false;
  // One option anywhere, as in "pendalo x --help", sends the whole list to the option parsers,
  // which then refuse "x".
  for (std::size_t i = 1; i < args.size(); ++i) any_option = any_option || is_option(args[i]);
  if (!any_option) {
    Command command;
    command.deep_link = deep_link_from(args);
    return command;
  }
  // Only exactly "pendalo --help" or "pendalo --version". With other options beside it,
  // parse_export reports that the option takes no other arguments.
  if (args.size() == 2 && alone_option(args[1])) {
    Command command;
    command.kind = args[1] == "--help" ? CommandKind::help : CommandKind::version;
    return command;
  }
  auto command = parse_export(args);
  if (command) return command;
  // The reason is one line on standard error, whatever an argument it names holds.
  std::string reason = command.error().message;
  // Bytes from 0x80 up are kept, so UTF-8 names survive, while a newline inside a file name
  // becomes '?'.
  for (char& c : reason) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return Error{std::move(reason)};
}

// A view of a literal, valid for the whole program. The help command prints it as is and exits
// with 0.
std::string_view help_text() {
  return "Usage: pendalo [pendalo:LINK | FILE.pendalo ...]\n"
         "       pendalo --help | --version\n"
         "       pendalo --export OUT.wav|OUT.flac --from FILE.pendalo [--seconds S | --bars N]\n"
         "               [--rate 44100|48000|96000] [--bits 16|24]\n"
         "\n"
         "  --help             show this help and exit\n"
         "  --version          print the version and exit\n"
         "  --export OUT       render a scheme or routine file to OUT (.wav or .flac) without a\n"
         "                     window, beat 0 of every swinging ball on the first sample\n"
         "  --from FILE        the scheme or routine file to render (a routine renders whole)\n"
         "  --seconds S        length of a scheme in seconds (60 if no length is given)\n"
         "  --bars N           length of a scheme in whole bars of the lead ball (the swinging\n"
         "                     ball first added); for a routine, what each open part lasts\n"
         "  --rate HZ          sample rate: 44100, 48000 (default) or 96000\n"
         "  --bits N           bit depth: 16 or 24 (default)\n";
}

}  // namespace pendalo::host
