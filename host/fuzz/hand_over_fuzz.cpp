// Bytes as the running instance receives them from a connection, whole and as a stream cut
// into reads anywhere. The rules: the stream reader and the frame decoder agree; a frame is
// accepted only whole and alone; what is accepted holds a program path, no NUL and a printable
// token, and encodes again into a frame that decodes to the same message.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz_target.hpp"
#include "pendalo/host/handover.hpp"

using namespace pendalo::host;

namespace {

bool same(const HandOver& a, const HandOver& b) {
  return a.args == b.args && a.cwd == b.cwd && a.activation_token == b.activation_token;
}

bool printable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
  });
}

}  // namespace

void pendalo::fuzz::exercise(std::span<const std::uint8_t> input) {
  if (input.empty()) return;
  // The first byte says where the reads are cut; the rest is what the connection carries.
  const std::size_t cut = 1 + input[0] % 64;
  std::string_view bytes(reinterpret_cast<const char*>(input.data()) + 1, input.size() - 1);

  // What the listener does: append each read and look at the progress.
  std::string received;
  FrameProgress progress = FrameProgress::need_more;
  for (std::size_t at = 0; at < bytes.size() && progress == FrameProgress::need_more; at += cut) {
    received.append(bytes.substr(at, cut));
    progress = frame_progress(received);
  }
  auto whole = decode_hand_over(bytes);
  if (progress == FrameProgress::complete) {
    // The stream stopped at the frame's end; the decoder takes exactly what it read.
    PENDALO_FUZZ_CHECK(decode_hand_over(received).ok() || !whole.ok());
    PENDALO_FUZZ_CHECK(!whole.ok() || received.size() == bytes.size());
  } else {
    PENDALO_FUZZ_CHECK(!whole.ok());
  }
  if (!whole.ok()) return;

  const HandOver& message = whole.value();
  PENDALO_FUZZ_CHECK(!message.args.empty());
  for (const auto& arg : message.args) PENDALO_FUZZ_CHECK(arg.find('\0') == std::string::npos);
  PENDALO_FUZZ_CHECK(message.cwd.find('\0') == std::string::npos);
  PENDALO_FUZZ_CHECK(printable(message.activation_token));
  PENDALO_FUZZ_CHECK(message.activation_token.size() <= max_activation_token_bytes);

  auto again = encode_hand_over(message);
  PENDALO_FUZZ_CHECK(again.ok());
  auto decoded = decode_hand_over(again.value());
  PENDALO_FUZZ_CHECK(decoded.ok() && same(decoded.value(), message));
}
