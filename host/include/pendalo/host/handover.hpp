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

inline constexpr std::string_view handOverMagic = "PNDL";
inline constexpr std::size_t handOverHeaderBytes = 8;
// Bounds what a receiver ever buffers for one connection.
inline constexpr std::size_t maxHandOverBytes = 64 * 1024;

Result<std::string> encodeHandOver(const HandOver& message);

// For a receiver reading a stream: how far the bytes so far go towards one frame.
enum class FrameProgress { needMore, complete, invalid };
FrameProgress frameProgress(std::string_view received);

// Accepts exactly one well-formed frame and nothing after it.
Result<HandOver> decodeHandOver(std::string_view frame);

}  // namespace pendalo::host
