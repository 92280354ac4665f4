#pragma once
// The message a second launch sends to the running instance: its argument list (program path
// first), working directory and the launcher's activation token. Frame: "PNDL", body length
// (u32 LE), then the body: argument count (u32), each argument as length (u32) + bytes, the
// directory as length + bytes, and then the token as length + bytes. The token came later: a
// body that ends after the directory is a frame of an earlier release and has no token.
// The running instance answers every frame it accepts with the one byte `hand_over_answer`.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pendalo/host/result.hpp"

namespace pendalo::host {

struct HandOver {
  std::vector<std::string> args;
  std::string cwd;
  // XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID of the launch; empty when it had none.
  std::string activation_token{};
};

inline constexpr std::string_view hand_over_magic = "PNDL";
inline constexpr std::size_t hand_over_header_bytes = 8;
// Bounds what a receiver ever buffers for one connection.
inline constexpr std::size_t max_hand_over_bytes = 64 * 1024;
// A token longer than this is not one a launcher made; it is left out rather than sent.
inline constexpr std::size_t max_activation_token_bytes = 1024;
// What the running instance sends back once it has the frame (ASCII ACK).
inline constexpr char hand_over_answer = '\x06';

Result<std::string> encode_hand_over(const HandOver& message);

// For a receiver reading a stream: how far the bytes so far go towards one frame.
enum class FrameProgress { need_more, complete, invalid };
FrameProgress frame_progress(std::string_view received);

// Accepts exactly one well-formed frame and nothing after it.
Result<HandOver> decode_hand_over(std::string_view frame);

// The token to hand over, from the environment values as given (null when unset): Wayland's
// XDG_ACTIVATION_TOKEN before X11's DESKTOP_STARTUP_ID. A value with control characters or
// longer than `max_activation_token_bytes` is no launcher's token and gives none.
std::string activation_token_from(const char* xdg_activation_token, const char* desktop_startup_id);

}  // namespace pendalo::host
