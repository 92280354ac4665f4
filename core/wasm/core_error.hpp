#pragma once

// The module's one way out: the page decodes the message and raises it as an Error. The
// import never returns, and a JS exception unwinds our frames without running destructors,
// so every caller leaves its objects consistent before it fails.

namespace pendalo::wasm {

enum class CoreError {
  NullHandle,
  UnknownHandle,
  Reentrant,
  ReleasedInUse,
  OutOfMemory,
  BadAddress,
};

[[noreturn]] void fail(CoreError error) noexcept;

}  // namespace pendalo::wasm
