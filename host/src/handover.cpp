#include "pendalo/host/handover.hpp"

#include <algorithm>
#include <cstdint>

namespace pendalo::host {
namespace {

void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((value >> shift) & 0xffu));
}

// Reads from the front of a body, refusing to run past its end.
class Reader {
 public:
  explicit Reader(std::string_view body) : rest_(body) {}

  bool u32(std::uint32_t& value) {
    if (rest_.size() < 4) return false;
    value = 0;
    for (int i = 3; i >= 0; --i)
      value = (value << 8) | static_cast<unsigned char>(rest_[static_cast<std::size_t>(i)]);
    rest_.remove_prefix(4);
    return true;
  }

  bool text(std::string& value) {
    std::uint32_t length = 0;
    if (!u32(length) || length > rest_.size()) return false;
    value.assign(rest_.substr(0, length));
    rest_.remove_prefix(length);
    // Neither an argument nor a path can hold a NUL; one here means the sender is not ours.
    return value.find('\0') == std::string::npos;
  }

  std::size_t left() const { return rest_.size(); }

 private:
  std::string_view rest_;
};

// Tokens are printable ASCII (an X11 startup id, a Wayland activation token); they end up in
// window properties, so nothing else is passed on.
bool launcher_token(std::string_view token) {
  return token.size() <= max_activation_token_bytes &&
         std::all_of(token.begin(), token.end(), [](char c) {
           return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
         });
}

std::uint32_t body_length(std::string_view header) {
  Reader reader(header.substr(4, 4));
  std::uint32_t length = 0;
  reader.u32(length);
  return length;
}

}  // namespace

Result<std::string> encode_hand_over(const HandOver& message) {
  // The receiver refuses a frame without the program path, so one is never sent.
  if (message.args.empty()) return Error{"a hand-over needs the program path first"};
  std::string body;
  put_u32(body, static_cast<std::uint32_t>(message.args.size()));
  for (const auto& arg : message.args) {
    if (arg.size() > max_hand_over_bytes) return Error{"an argument is too long to hand over"};
    put_u32(body, static_cast<std::uint32_t>(arg.size()));
    body += arg;
  }
  if (message.cwd.size() > max_hand_over_bytes)
    return Error{"the working directory is too long to hand over"};
  put_u32(body, static_cast<std::uint32_t>(message.cwd.size()));
  body += message.cwd;
  if (message.activation_token.size() > max_activation_token_bytes)
    return Error{"the activation token is too long to hand over"};
  put_u32(body, static_cast<std::uint32_t>(message.activation_token.size()));
  body += message.activation_token;
  if (body.size() + hand_over_header_bytes > max_hand_over_bytes)
    return Error{"the arguments are too long to hand over"};

  std::string frame(hand_over_magic);
  put_u32(frame, static_cast<std::uint32_t>(body.size()));
  return frame + body;
}

FrameProgress frame_progress(std::string_view received) {
  auto magic_part = received.substr(0, hand_over_magic.size());
  if (magic_part != hand_over_magic.substr(0, magic_part.size())) return FrameProgress::invalid;
  if (received.size() < hand_over_header_bytes) return FrameProgress::need_more;
  std::size_t total = hand_over_header_bytes + body_length(received);
  if (total > max_hand_over_bytes || received.size() > total) return FrameProgress::invalid;
  return received.size() == total ? FrameProgress::complete : FrameProgress::need_more;
}

Result<HandOver> decode_hand_over(std::string_view frame) {
  switch (frame_progress(frame)) {
    case FrameProgress::invalid:
      return Error{"not a hand-over frame"};
    case FrameProgress::need_more:
      return Error{"truncated hand-over frame"};
    case FrameProgress::complete:
      break;
  }
  Reader reader(frame.substr(hand_over_header_bytes));
  std::uint32_t count = 0;
  // Each argument takes at least its 4-byte length, which bounds a lying count before any
  // allocation is made for it.
  if (!reader.u32(count) || count == 0 || count > reader.left() / 4)
    return Error{"bad argument count"};
  HandOver message;
  message.args.resize(count);
  for (auto& arg : message.args) {
    if (!reader.text(arg)) return Error{"bad argument"};
  }
  if (!reader.text(message.cwd)) return Error{"bad working directory"};
  if (reader.left() == 0) return message;  // a frame of an earlier release: no token
  if (!reader.text(message.activation_token) || !launcher_token(message.activation_token))
    return Error{"bad activation token"};
  if (reader.left() != 0) return Error{"bytes after the activation token"};
  return message;
}

std::string activation_token_from(const char* xdg_activation_token,
                                  const char* desktop_startup_id) {
  for (const char* value : {xdg_activation_token, desktop_startup_id}) {
    if (value == nullptr || value[0] == '\0') continue;
    return launcher_token(value) ? std::string(value) : std::string();
  }
  return {};
}

}  // namespace pendalo::host
