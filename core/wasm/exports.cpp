// The module's exports: thin adapters from the page's numbers and handles to the core's
// records. Numbers cross as f64; handles, codes and booleans as i32.

#include <cstdint>

#include "core_error.hpp"
#include "handles.hpp"
#include "heap.hpp"
#include "linear_memory.hpp"
#include "pendalo/core/gesture.hpp"
#include "pendalo/core/motion.hpp"
#include "pendalo/core/schedule.hpp"

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace core = pendalo::core;
namespace wasm = pendalo::wasm;
using u32 = std::uint32_t;

namespace pendalo::wasm {
// One set holds every kind of object, built on first use. resolve and release in handles.hpp look
// a handle up here, then check its kind in the object's header.
AddressSet& live_objects() noexcept {
  static AddressSet set;
  return set;
}
}  // namespace pendalo::wasm

namespace {

// Result blocks handed to the page and not yet released; release_buffer frees only these.
wasm::AddressSet& result_blocks() noexcept {
  // Kept apart from live_objects, so release_buffer cannot free an object's handle and a result
  // block can never pass as a handle.
  static wasm::AddressSet set;
  return set;
}

core::Gesture& gesture(u32 handle) noexcept {
  return wasm::resolve<core::Gesture>(handle, wasm::Kind::Gesture).value;
}

// The result record must lie inside memory, or writing it would trap.
void check_result_address(u32 result) noexcept {
  // The record is two u32 (data address, then count), 8 bytes, so it must start 4-aligned and end
  // by linear_memory::end(). The sum is taken in 64 bits so an address near 2^32 cannot wrap past
  // the test.
  if (result == 0 || result % 4 != 0 || result < wasm::linear_memory::begin() ||
      std::uint64_t{result} + 8 > wasm::linear_memory::end())
    wasm::fail(wasm::CoreError::BadAddress);
}

// Hands the page the enum's underlying number as an i32.
std::int32_t code(core::GestureEvent event) noexcept { return static_cast<std::int32_t>(event); }

}  // namespace

// --- gesture -------------------------------------------------------------------------------

EXPORT(wasmgesture_new)
u32 wasmgesture_new(double pivot_x, double pivot_y, double length, double stop_distance,
                    double min_length, double max_length, double height, double delete_margin,
                    double grab_radius) {
  // create copies the made gesture into a new header-fronted object and registers its address.
  // Failing to allocate or register raises OutOfMemory.
  return wasm::create(wasm::Kind::Gesture,
                      core::make_gesture({pivot_x, pivot_y, length, stop_distance, min_length,
                                          max_length, height, delete_margin, grab_radius}));
}

EXPORT(wasmgesture_on_down) std::int32_t wasmgesture_on_down(u32 h, double x, double y) {
  return code(core::on_down(gesture(h), x, y));
}
EXPORT(wasmgesture_on_move) std::int32_t wasmgesture_on_move(u32 h, double x, double y) {
  return code(core::on_move(gesture(h), x, y));
}
EXPORT(wasmgesture_on_up) std::int32_t wasmgesture_on_up(u32 h) {
  return code(core::on_up(gesture(h)));
}
EXPORT(wasmgesture_phase) std::int32_t wasmgesture_phase(u32 h) {
  return static_cast<std::int32_t>(gesture(h).phase);
}
EXPORT(wasmgesture_anchor_x) double wasmgesture_anchor_x(u32 h) {
  return core::anchor_x(gesture(h));
}
EXPORT(wasmgesture_anchor_y) double wasmgesture_anchor_y(u32 h) {
  return core::anchor_y(gesture(h));
}
EXPORT(wasmgesture_angle) double wasmgesture_angle(u32 h) { return gesture(h).angle; }
EXPORT(wasmgesture_bpm) double wasmgesture_bpm(u32 h) { return gesture(h).bpm; }
EXPORT(wasmgesture_delete_proximity) double wasmgesture_delete_proximity(u32 h) {
  return gesture(h).delete_proximity;
}
EXPORT(wasmgesture_length) double wasmgesture_length(u32 h) { return gesture(h).length; }
// Booleans cross as i32 0 or 1.
EXPORT(wasmgesture_sounding) u32 wasmgesture_sounding(u32 h) { return gesture(h).sounding ? 1 : 0; }
EXPORT(wasmgesture_set_angle) void wasmgesture_set_angle(u32 h, double angle) {
  core::set_angle(gesture(h), angle);
}
// Any nonzero flag counts as true.
EXPORT(wasmgesture_set_reposition) void wasmgesture_set_reposition(u32 h, u32 flag) {
  core::set_reposition(gesture(h), flag != 0);
}
EXPORT(wasmgesture_set_tempo) void wasmgesture_set_tempo(u32 h, double tempo) {
  core::set_tempo(gesture(h), tempo);
}
EXPORT(wasmgesture_start) void wasmgesture_start(u32 h) { core::start(gesture(h)); }
// mode 0 is the wrapper's free(), where misuse is an error. mode 1 is the finaliser, where misuse
// is silently ignored.
EXPORT(wasmgesture_free) void wasmgesture_free(u32 h, u32 mode) {
  wasm::release<core::Gesture>(h, wasm::Kind::Gesture, mode);
}

// --- motion --------------------------------------------------------------------------------

EXPORT(wasmmotion_new) u32 wasmmotion_new(double tempo, double start, double amplitude) {
  return wasm::create(wasm::Kind::Motion, core::make_motion(tempo, start, amplitude));
}
EXPORT(wasmmotion_angle_at) double wasmmotion_angle_at(u32 h, double time) {
  return core::angle_at(wasm::resolve<core::Motion>(h, wasm::Kind::Motion).value, time);
}
EXPORT(wasmmotion_free) void wasmmotion_free(u32 h, u32 mode) {
  wasm::release<core::Motion>(h, wasm::Kind::Motion, mode);
}

// --- schedule ------------------------------------------------------------------------------

EXPORT(wasmschedule_new) u32 wasmschedule_new(double tempo, double start, u32 beats_per_bar) {
  return wasm::create(wasm::Kind::Schedule, core::make_schedule(tempo, start, beats_per_bar));
}
EXPORT(wasmschedule_beat_duration) double wasmschedule_beat_duration(u32 h) {
  return wasm::resolve<core::Schedule>(h, wasm::Kind::Schedule).value.beat_duration;
}
EXPORT(wasmschedule_shift) void wasmschedule_shift(u32 h, double seconds) {
  core::shift(wasm::resolve<core::Schedule>(h, wasm::Kind::Schedule).value, seconds);
}

EXPORT(wasmschedule_set_rhythm)
void wasmschedule_set_rhythm(u32 h, u32 subdivision, u32 pattern_length, u32 pattern) {
  core::set_rhythm(wasm::resolve<core::Schedule>(h, wasm::Kind::Schedule).value, subdivision,
                   pattern_length, pattern);
}

// Writes {data address, count of f64} at `result`: the strikes due, (time, mark) pairs. An
// empty result allocates nothing.
EXPORT(wasmschedule_beats_until) void wasmschedule_beats_until(u32 result, u32 h, double horizon) {
  // The handle is checked before the result address, so a bad or busy schedule is reported first.
  auto& object = wasm::resolve<core::Schedule>(h, wasm::Kind::Schedule);
  check_result_address(result);
  const std::uint64_t due = core::strikes_due(object.value, horizon);
  double* data = nullptr;
  std::uint64_t count = 0;
  if (due > 0) {
    // busy is cleared on every path before fail. The page's exception skips any cleanup here, and
    // a flag left set would make every later call on this schedule fail as Reentrant.
    object.header.busy = 1;
    // Two f64 per strike must fit the 32-bit address space before we ask for them.
    data = due < 0x0FFFFFFFu
               ? static_cast<double*>(wasm::allocate(static_cast<std::size_t>(due) * 16))
               : nullptr;
    // The block is registered before any strikes go in, so release_buffer will accept it later.
    // release_block ignores nullptr, so a failed allocation frees nothing.
    if (data == nullptr || !result_blocks().insert(wasm::address_of(data))) {
      wasm::release_block(data);
      object.header.busy = 0;
      wasm::fail(wasm::CoreError::OutOfMemory);
    }
    // count is the strikes actually written, two f64 each, and may be fewer than due.
    count = core::take_strikes(object.value, due, data);
    object.header.busy = 0;
    // Silent beats only: nothing to hand over.
    if (count == 0) {
      // Unregistered before it is freed, so a reused address cannot be released through
      // release_buffer.
      result_blocks().erase(wasm::address_of(data));
      wasm::release_block(data);
      data = nullptr;
    }
  }
  // The record is written only after every failure point, so an error leaves the page's record
  // untouched.
  auto* out = reinterpret_cast<u32*>(static_cast<std::uintptr_t>(result));
  out[0] = wasm::address_of(data);
  // Two f64 per strike: 3 strikes give 6.
  out[1] = static_cast<u32>(count * 2);
}

EXPORT(wasmschedule_free) void wasmschedule_free(u32 h, u32 mode) {
  wasm::release<core::Schedule>(h, wasm::Kind::Schedule, mode);
}

// --- memory --------------------------------------------------------------------------------

EXPORT(release_buffer) void release_buffer(u32 address, u32 byte_length, u32 /*alignment*/) {
  // An empty result carries address 0 and length 0, so there is nothing to free.
  if (byte_length == 0) return;
  // Only blocks this module handed out are freed; anything else is left alone.
  if (!result_blocks().erase(address)) return;
  // The erase succeeds only for a block from wasmschedule_beats_until that has not been released
  // yet. A second release or a foreign address is ignored, and byte_length is not compared with
  // the block's size.
  wasm::release_block(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)));
}
