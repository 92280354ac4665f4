#pragma once
// The message a second launch sends to the running instance: its argument list (program path
// first) and working directory. Frame: "PNDL", body length (u32 LE), then the body:
// argument count (u32), each argument as length (u32) + bytes, the directory as length + bytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pendalo/host/result.hpp"

namespace pendalo::host {

struct HandOver {
  std::vector<std::string> args;
  std::string cwd;
};

inline constexpr std::string_view hand_over_magic = "PNDL";
inline constexpr std::size_t hand_over_header_bytes = 8;
// Bounds what a receiver ever buffers for one connection.
inline constexpr std::size_t max_hand_over_bytes = 64 * 1024;

Result<std::string> encode_hand_over(const HandOver& message);

// For a receiver reading a stream: how far the bytes so far go towards one frame.
enum class FrameProgress { need_more, complete, invalid };
FrameProgress frame_progress(std::string_view received);

// Accepts exactly one well-formed frame and nothing after it.
Result<HandOver> decode_hand_over(std::string_view frame);

}  // namespace pendalo::host
