/*
 * Turns each CoreError into a fixed message and hands it to the page's core_throw import, so fail
 * is the module's single exit on error. No call returns: a value outside the enum falls through
 * the switch to a generic message.
 */
#include "core_error.hpp"

#include <cstdint>

extern "C" __attribute__((import_module("env"), import_name("core_throw"))) void core_throw(
    const char* message, std::uint32_t length);

namespace pendalo::wasm {

namespace {
// N counts the literal's terminating zero, so N - 1 is the text's length and the page is never
// sent the terminator.
template <std::uint32_t N>
[[noreturn]] void raise(const char (&message)[N]) noexcept {
  core_throw(message, N - 1);
  // core_throw is not declared noreturn, so this tells the compiler that control never comes back
  // here.
  __builtin_unreachable();
}
}  // namespace

void fail(CoreError error) noexcept {
  switch (error) {
    case CoreError::NullHandle:
      raise("null handle passed to the metronome core");
    case CoreError::UnknownHandle:
      raise("unknown or wrong kind of handle passed to the metronome core");
    case CoreError::Reentrant:
      raise("re-entrant call on a metronome core object");
    case CoreError::ReleasedInUse:
      raise("metronome core object released while in use");
    case CoreError::OutOfMemory:
      raise("metronome core is out of memory");
    case CoreError::BadAddress:
      raise("result address outside the metronome core's memory");
  }
  raise("metronome core failed");
}

}  // namespace pendalo::wasm
