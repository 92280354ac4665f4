// A launch's command line and environment as the program takes them: the arguments (program path
// first, each ending at a NUL as in argv), the working directory and the launcher's token. The
// rules: the command read from the arguments is a window (its deep link the one argument when it
// is a link of our scheme), the help, or an export whose every value is one the program can
// write, each number written as plain decimal, and which reads back the same from the arguments
// that spell it out; and whatever the launch is given, the frame it would hand over is one the
// running instance accepts, carrying its arguments (or, too long, the program path alone) and
// token.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_target.hpp"
#include "pendalo/host/command_line.hpp"
#include "pendalo/host/deep_link.hpp"
#include "pendalo/host/handover.hpp"
#include "pendalo/host/instance_claim.hpp"
#include "pendalo/host/settings.hpp"
#include "pendalo/host/sound_format.hpp"

using namespace pendalo::host;

namespace {

// Text as a C string can hold it: up to the first NUL.
std::string c_string(std::string text) {
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  return text;
}

// A number as a person types one: digits with at most a point and an exponent, nothing else.
bool plain_decimal(const std::string& text) {
  return !text.empty() &&
         (std::isdigit(static_cast<unsigned char>(text[0])) != 0 || text[0] == '.') &&
         text.find_first_not_of("0123456789.eE+-") == std::string::npos;
}

bool same_job(const ExportJob& a, const ExportJob& b) {
  return a.out == b.out && a.from == b.from && a.seconds == b.seconds && a.bars == b.bars &&
         a.sample_rate == b.sample_rate && a.bits == b.bits;
}

// The arguments that ask for `job` in full.
std::vector<std::string> spelled_out(const ExportJob& job) {
  std::vector<std::string> args = {"pendalo",
                                   "--export",
                                   job.out,
                                   "--from",
                                   job.from,
                                   "--rate",
                                   std::to_string(job.sample_rate),
                                   "--bits",
                                   std::to_string(job.bits)};
  for (const auto& [name, amount] : {std::pair{"--seconds", job.seconds}, {"--bars", job.bars}}) {
    if (!amount) continue;
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", *amount);
    args.insert(args.end(), {name, text});
  }
  return args;
}

void check_command(const std::vector<std::string>& args) {
  auto command = parse_command_line(args);
  if (!command) {
    PENDALO_FUZZ_CHECK(!command.error().message.empty() &&
                       command.error().message.find('\n') == std::string::npos);
    return;
  }
  const Command& got = command.value();
  if (got.kind == CommandKind::window) {
    PENDALO_FUZZ_CHECK(got.deep_link == deep_link_from(args));
    return;
  }
  // Help and the version carry no job: only an export does.
  if (got.kind != CommandKind::export_file) return;
  const ExportJob& job = got.job;
  PENDALO_FUZZ_CHECK(container_for(job.out).ok() && !job.from.empty());
  PENDALO_FUZZ_CHECK(job.sample_rate == 44100 || job.sample_rate == 48000 ||
                     job.sample_rate == 96000);
  PENDALO_FUZZ_CHECK(job.bits == 16 || job.bits == 24);
  PENDALO_FUZZ_CHECK(!(job.seconds && job.bars));
  for (const auto& amount : {job.seconds, job.bars})
    PENDALO_FUZZ_CHECK(!amount || (std::isfinite(*amount) && *amount > 0));
  // An export's arguments are option and value pairs.
  for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == "--seconds" || args[i] == "--bars")
      PENDALO_FUZZ_CHECK(plain_decimal(args[i + 1]));
  }
  auto again = parse_command_line(spelled_out(job));
  PENDALO_FUZZ_CHECK(again.ok() && same_job(again.value().job, job));
}

}  // namespace

void pendalo::fuzz::exercise(std::span<const std::uint8_t> input) {
  FuzzedDataProvider in(input.data(), input.size());
  const std::string xdg_token = c_string(in.ConsumeRandomLengthString(64));
  const std::string startup_id = c_string(in.ConsumeRandomLengthString(64));
  const bool xdg_set = in.ConsumeBool();
  const std::string cwd = c_string(in.ConsumeRandomLengthString(256));
  std::vector<std::string> args;
  while (in.remaining_bytes() > 0 && args.size() < 64)
    args.push_back(c_string(in.ConsumeRandomLengthString(4096)));

  check_command(args);

  auto link = deep_link_from(args);
  if (link) {
    PENDALO_FUZZ_CHECK(args.size() == 2 && *link == args[1]);
    PENDALO_FUZZ_CHECK(is_url_of_scheme(*link, settings::deep_link_scheme));
  }

  const std::string token =
      activation_token_from(xdg_set ? xdg_token.c_str() : nullptr, startup_id.c_str());
  const HandOver mine{args, cwd, token};
  auto frame = claim_frame(mine);
  // Arguments are at most 4 KiB here, so the program path alone always fits a frame.
  PENDALO_FUZZ_CHECK(frame.ok());
  PENDALO_FUZZ_CHECK(frame_progress(frame.value()) == FrameProgress::complete);
  auto received = decode_hand_over(frame.value());
  PENDALO_FUZZ_CHECK(received.ok());
  const HandOver& got = received.value();
  PENDALO_FUZZ_CHECK(got.activation_token == token);
  // Whole, or what fits: the program path first, then some of the other arguments, whole and in
  // their order, and the working folder as it was or left out.
  const bool all = got.args == args && got.cwd == cwd;
  bool fits = !got.args.empty() && got.args[0] == (args.empty() ? std::string() : args.front()) &&
              (got.cwd == cwd || got.cwd.empty());
  std::size_t next = 1;
  for (std::size_t i = 1; fits && i < got.args.size(); ++i) {
    while (next < args.size() && args[next] != got.args[i]) ++next;
    fits = next < args.size();
    ++next;
  }
  PENDALO_FUZZ_CHECK(all || fits);
}
