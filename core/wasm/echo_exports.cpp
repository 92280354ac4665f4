// The exports that hear the player: the own-sound removal and its detector, for the audio
// worklet that listens. Each handle owns its buffers in module memory: the worklet writes a
// block of the microphone and of what the program played into them, calls
// wasmownsound_hear, and reads the onsets back as (position, strength) pairs of f64, positions
// in samples counted from the first one fed. Nothing is allocated after wasmownsound_new.

#include <cstdint>
#include <new>

#include "core_error.hpp"
#include "handles.hpp"
#include "heap.hpp"
#include "pendalo/core/own_sound.hpp"

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace core = pendalo::core;
namespace wasm = pendalo::wasm;
using u32 = std::uint32_t;

namespace {

// Samples per call: a render quantum is 128, and a worklet that fell behind may hand several.
constexpr std::size_t LISTEN_BLOCK = 1024;
constexpr std::size_t LISTEN_ONSETS = 16;
static_assert(LISTEN_ONSETS >= LISTEN_BLOCK / core::ONSET_HOP + 1, "room for a block's onsets");

struct Listening {
  core::OwnSoundRemoval removal;
  float microphone[LISTEN_BLOCK];
  float reference[LISTEN_BLOCK];
  core::Onset onsets[LISTEN_ONSETS];
};

Listening& listening(u32 handle) noexcept {
  return wasm::resolve<Listening>(handle, wasm::Kind::OwnSound).value;
}

u32 address(const void* p) noexcept { return wasm::address_of(p); }

}  // namespace

// The record is too large for the stack, so it is made in place and reset there.
EXPORT(wasmownsound_new) u32 wasmownsound_new(double sample_rate) {
  void* memory = wasm::allocate_zeroed(sizeof(wasm::Object<Listening>));
  if (memory == nullptr) wasm::fail(wasm::CoreError::OutOfMemory);
  auto* object = new (memory) wasm::Object<Listening>;
  object->header = {wasm::Kind::OwnSound, 0};
  core::reset_own_sound_removal(object->value.removal, sample_rate);
  if (!wasm::live_objects().insert(address(object))) {
    wasm::release_block(memory);
    wasm::fail(wasm::CoreError::OutOfMemory);
  }
  return address(object);
}

EXPORT(wasmownsound_block) u32 wasmownsound_block() { return LISTEN_BLOCK; }
EXPORT(wasmownsound_microphone) u32 wasmownsound_microphone(u32 h) {
  return address(listening(h).microphone);
}
EXPORT(wasmownsound_reference) u32 wasmownsound_reference(u32 h) {
  return address(listening(h).reference);
}
EXPORT(wasmownsound_onsets) u32 wasmownsound_onsets(u32 h) { return address(listening(h).onsets); }

// Hears `count` samples (at most a block; more are cut) of the buffers; with `played` 0 the
// reference buffer is not read and the program is taken as silent. Returns the onsets written.
EXPORT(wasmownsound_hear) u32 wasmownsound_hear(u32 h, u32 count, u32 played) {
  Listening& l = listening(h);
  const std::size_t n = count < LISTEN_BLOCK ? count : LISTEN_BLOCK;
  return static_cast<u32>(core::hear_player(l.removal, l.microphone,
                                            played != 0 ? l.reference : nullptr, nullptr, n,
                                            l.onsets, LISTEN_ONSETS));
}

EXPORT(wasmownsound_delay) double wasmownsound_delay(u32 h) {
  return static_cast<double>(core::own_sound_delay(listening(h).removal));
}
EXPORT(wasmownsound_refused) double wasmownsound_refused(u32 h) {
  return static_cast<double>(listening(h).removal.refused);
}
EXPORT(wasmownsound_free) void wasmownsound_free(u32 h, u32 mode) {
  wasm::release<Listening>(h, wasm::Kind::OwnSound, mode);
}
