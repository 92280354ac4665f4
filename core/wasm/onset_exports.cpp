// The onset detector's exports, for the listening worklet: the page writes a block of microphone
// samples into the stream's own input buffer, feeds it, and reads the onsets it completed from the
// stream's own output buffer. Both buffers live inside the stream's record, so a block allocates
// nothing on the audio thread.

#include <array>
#include <cstdint>

#include "core_error.hpp"
#include "handles.hpp"
#include "heap.hpp"
#include "pendalo/core/onset_detector.hpp"

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace core = pendalo::core;
namespace wasm = pendalo::wasm;
using u32 = std::uint32_t;

namespace {

// The most samples one feed takes: eight render quanta.
constexpr std::size_t ONSET_BLOCK = 1024;
constexpr std::size_t ONSET_BLOCK_ONSETS = ONSET_BLOCK / core::ONSET_HOP + 1;

struct OnsetStream {
  core::OnsetDetector detector;
  std::array<float, ONSET_BLOCK> samples;
  // Laid out as (position, strength) pairs of f64, as the page reads them.
  std::array<core::Onset, ONSET_BLOCK_ONSETS> onsets;
};
static_assert(sizeof(core::Onset) == 16, "the page reads an onset as two f64");

OnsetStream& stream(u32 handle) noexcept {
  return wasm::resolve<OnsetStream>(handle, wasm::Kind::OnsetStream).value;
}

}  // namespace

// The record is large (the detector's frame and history), so it is made in place rather than
// copied in through the stack.
EXPORT(wasmonset_new) u32 wasmonset_new(double sample_rate) {
  void* memory = wasm::allocate_zeroed(sizeof(wasm::Object<OnsetStream>));
  if (memory == nullptr) wasm::fail(wasm::CoreError::OutOfMemory);
  auto* object = static_cast<wasm::Object<OnsetStream>*>(memory);
  object->header = {wasm::Kind::OnsetStream, 0};
  core::reset_onset_detector(object->value.detector, sample_rate);
  if (!wasm::live_objects().insert(wasm::address_of(object))) {
    wasm::release_block(memory);
    wasm::fail(wasm::CoreError::OutOfMemory);
  }
  return wasm::address_of(object);
}

EXPORT(wasmonset_block_size) u32 wasmonset_block_size() { return ONSET_BLOCK; }

EXPORT(wasmonset_samples) u32 wasmonset_samples(u32 h) {
  return wasm::address_of(stream(h).samples.data());
}

EXPORT(wasmonset_onsets) u32 wasmonset_onsets(u32 h) {
  return wasm::address_of(stream(h).onsets.data());
}

// Feeds the first `count` samples of the input buffer; a count past the buffer is an error, as
// the page would have written past it. Returns how many onsets the output buffer now holds.
EXPORT(wasmonset_feed) u32 wasmonset_feed(u32 h, u32 count) {
  OnsetStream& s = stream(h);
  if (count > ONSET_BLOCK) wasm::fail(wasm::CoreError::BadAddress);
  return static_cast<u32>(
      core::detect_onsets(s.detector, s.samples.data(), count, s.onsets.data(), s.onsets.size()));
}

EXPORT(wasmonset_dropped) double wasmonset_dropped(u32 h) {
  return static_cast<double>(stream(h).detector.dropped);
}

EXPORT(wasmonset_free) void wasmonset_free(u32 h, u32 mode) {
  wasm::release<OnsetStream>(h, wasm::Kind::OnsetStream, mode);
}
