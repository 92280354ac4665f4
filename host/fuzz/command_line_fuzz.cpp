// A launch's command line and environment as the program takes them: the arguments (program path
// first, each ending at a NUL as in argv), the working directory and the launcher's token. The
// rules: the deep link recorded is the one argument when it is a link of our scheme and nothing
// else; and whatever the launch is given, the frame it would hand over is one the running
// instance accepts, carrying its arguments (or, too long, the program path alone) and token.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz_target.hpp"
#include "pendalo/host/deep_link.hpp"
#include "pendalo/host/handover.hpp"
#include "pendalo/host/instance_claim.hpp"
#include "pendalo/host/settings.hpp"

using namespace pendalo::host;

namespace {

// Text as a C string can hold it: up to the first NUL.
std::string c_string(std::string text) {
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  return text;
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
  const bool all = got.args == args && got.cwd == cwd;
  const bool path_alone = got.args.size() == 1 && got.cwd.empty() &&
                          got.args[0] == (args.empty() ? std::string() : args.front());
  PENDALO_FUZZ_CHECK(all || path_alone);
}
