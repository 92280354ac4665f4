// The module's exports called the way a page could call them: each input is read as a sequence
// of calls, every one on a handle that is live, already freed, made up, of another kind or zero,
// with any numbers, a schedule's rhythm (subdivision and accent pattern) changed at any point.
// The rules: a call on a live handle of its kind goes through; any other is refused through
// core_throw (never a bad access, which the sanitizers would report); a strike list comes out
// ascending, before its horizon, each strike marked as a strong, medium or normal beat or a
// subdivision, none handed out twice (while the schedule is not shifted), and releasable once;
// and after any sequence every handle still live is freed cleanly.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "../wasm/linear_memory.hpp"
#include "fuzz_target.hpp"

using u32 = std::uint32_t;

extern "C" {
u32 wasmgesture_new(double, double, double, double, double, double, double, double, double);
std::int32_t wasmgesture_on_down(u32, double, double);
std::int32_t wasmgesture_on_move(u32, double, double);
std::int32_t wasmgesture_on_up(u32);
std::int32_t wasmgesture_phase(u32);
double wasmgesture_anchor_x(u32);
double wasmgesture_anchor_y(u32);
double wasmgesture_angle(u32);
double wasmgesture_bpm(u32);
double wasmgesture_delete_proximity(u32);
double wasmgesture_length(u32);
u32 wasmgesture_sounding(u32);
void wasmgesture_set_angle(u32, double);
void wasmgesture_set_reposition(u32, u32);
void wasmgesture_set_tempo(u32, double);
void wasmgesture_start(u32);
void wasmgesture_free(u32, u32);
u32 wasmmotion_new(double, double, double);
double wasmmotion_angle_at(u32, double);
void wasmmotion_free(u32, u32);
u32 wasmschedule_new(double, double, u32);
double wasmschedule_beat_duration(u32);
void wasmschedule_shift(u32, double);
void wasmschedule_set_rhythm(u32, u32, u32, u32);
void wasmschedule_beats_until(u32, u32, double);
void wasmschedule_free(u32, u32);
void release_buffer(u32, u32, u32);
}

namespace {

// Where the page's binding would catch the error the import raises.
std::jmp_buf* catcher = nullptr;
std::string_view refusal;

constexpr std::string_view out_of_memory = "metronome core is out of memory";

enum class Kind : std::uint8_t { gesture, motion, schedule };

struct Held {
  u32 handle;
  Kind kind;
  bool live;
  // A schedule's last strike handed out since it was made or shifted.
  double last_strike = -std::numeric_limits<double>::infinity();
};

struct Block {
  u32 address;
  u32 doubles;
  bool live;
};

// Runs one export call; true when the core refused it.
template <class Call>
bool refused(Call&& call) {
  std::jmp_buf here;
  catcher = &here;
  refusal = {};
  if (setjmp(here) != 0) {
    catcher = nullptr;
    return true;
  }
  call();
  catcher = nullptr;
  return false;
}

double number(FuzzedDataProvider& in) {
  constexpr double specials[] = {0.0,
                                 -0.0,
                                 1.0,
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::denorm_min(),
                                 60.0,
                                 300.0};
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
      return in.PickValueInArray(specials);
    case 1:
      return in.ConsumeFloatingPointInRange(-2000.0, 2000.0);
    default:
      return in.ConsumeFloatingPoint<double>();
  }
}

class Session {
 public:
  explicit Session(FuzzedDataProvider& in) : in_(in) {
    // The page reserves result records on the module's shadow stack, inside its first page.
    scratch_ = static_cast<u32>(pendalo::wasm::linear_memory::begin() + 1024);
  }

  void step() {
    switch (in_.ConsumeIntegralInRange(0, 12)) {
      case 0:
        return create_gesture();
      case 1:
        return create(Kind::motion,
                      [&] { return wasmmotion_new(number(in_), number(in_), number(in_)); });
      case 2:
        return create(Kind::schedule, [&] {
          return wasmschedule_new(number(in_), number(in_), in_.ConsumeIntegral<u32>());
        });
      case 3:
      case 4:
        return use_gesture();
      case 5:
        return expect_on(Kind::motion, [&](u32 h) { wasmmotion_angle_at(h, number(in_)); });
      case 6:
        return expect_on(Kind::schedule, [&](u32 h) {
          double duration = wasmschedule_beat_duration(h);
          // A tempo within 1..300, or NaN, which the core passes through rather than guesses at.
          PENDALO_FUZZ_CHECK(std::isnan(duration) || (duration >= 0.2 && duration <= 60.0));
        });
      case 7:
        return expect_on(Kind::schedule, [&](u32 h) {
          wasmschedule_shift(h, number(in_));
          if (Held* held = live_held(h))
            held->last_strike = -std::numeric_limits<double>::infinity();
        });
      case 8:
        return take_beats();
      case 9:
        return release_some_block();
      case 10:
        return set_rhythm();
      default:
        return free_one();
    }
  }

  // What the page's finalisers do in the end: every live object and block goes, quietly.
  void finish() {
    for (auto& held : held_) {
      if (!held.live) continue;
      bool was_refused = refused([&] { free_call(held.kind)(held.handle, 0); });
      PENDALO_FUZZ_CHECK(!was_refused);
    }
    for (auto& block : blocks_) {
      if (block.live) release_buffer(block.address, block.doubles * 8, 8);
    }
  }

 private:
  using FreeCall = void (*)(u32, u32);

  static FreeCall free_call(Kind kind) {
    switch (kind) {
      case Kind::gesture:
        return wasmgesture_free;
      case Kind::motion:
        return wasmmotion_free;
      default:
        return wasmschedule_free;
    }
  }

  template <class New>
  void create(Kind kind, New make) {
    u32 handle = 0;
    bool was_refused = refused([&] { handle = make(); });
    // Only a memory that cannot grow refuses a new object.
    PENDALO_FUZZ_CHECK(!was_refused || refusal == out_of_memory);
    if (!was_refused) {
      PENDALO_FUZZ_CHECK(handle != 0 && handle % 8 == 0);
      held_.push_back({handle, kind, true});
    }
  }

  void create_gesture() {
    double g[9];
    for (double& value : g) value = number(in_);
    create(Kind::gesture,
           [&] { return wasmgesture_new(g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8]); });
  }

  // A handle as the page might pass one: held (live or freed, of any kind), zero, or made up.
  struct Pick {
    u32 handle;
    bool live;
    Kind kind;
  };
  Pick pick() {
    switch (in_.ConsumeIntegralInRange(0, 5)) {
      case 0:
        return {0, false, Kind::gesture};
      case 1:
        return {in_.ConsumeIntegral<u32>(), false, Kind::gesture};
      default:
        if (held_.empty()) return {in_.ConsumeIntegral<u32>(), false, Kind::gesture};
        const Held& held = held_[in_.ConsumeIntegralInRange<std::size_t>(0, held_.size() - 1)];
        return {held.handle, held.live, held.kind};
    }
  }

  Held* live_held(u32 handle) {
    for (auto& held : held_)
      if (held.live && held.handle == handle) return &held;
    return nullptr;
  }

  // Subdivisions and patterns mostly in the page's ranges, sometimes anything.
  void set_rhythm() {
    const bool wild = in_.ConsumeIntegralInRange(0, 7) == 0;
    const u32 subdivision =
        wild ? in_.ConsumeIntegral<u32>() : in_.ConsumeIntegralInRange<u32>(0, 9);
    const u32 length = wild ? in_.ConsumeIntegral<u32>() : in_.ConsumeIntegralInRange<u32>(0, 13);
    const u32 pattern = in_.ConsumeIntegral<u32>();
    expect_on(Kind::schedule,
              [&](u32 h) { wasmschedule_set_rhythm(h, subdivision, length, pattern); });
  }

  bool good_for(const Pick& p, Kind kind) const {
    if (p.live) return p.kind == kind;
    // A made-up number can still be a live handle.
    for (const auto& held : held_)
      if (held.live && held.handle == p.handle) return held.kind == kind;
    return false;
  }

  template <class Call>
  void expect_on(Kind kind, Call call) {
    Pick p = pick();
    bool was_refused = refused([&] { call(p.handle); });
    PENDALO_FUZZ_CHECK(was_refused == !good_for(p, kind));
  }

  void use_gesture() {
    switch (in_.ConsumeIntegralInRange(0, 14)) {
      case 0:
        return expect_on(Kind::gesture, [&](u32 h) {
          double x = number(in_);
          wasmgesture_on_down(h, x, number(in_));
        });
      case 1:
        return expect_on(Kind::gesture, [&](u32 h) {
          double x = number(in_);
          wasmgesture_on_move(h, x, number(in_));
        });
      case 2:
        return expect_on(Kind::gesture, [&](u32 h) { wasmgesture_on_up(h); });
      case 3:
        return expect_on(Kind::gesture, [&](u32 h) {
          std::int32_t phase = wasmgesture_phase(h);
          PENDALO_FUZZ_CHECK(phase >= 0 && phase <= 6);
        });
      case 4:
        return expect_on(Kind::gesture, [&](u32 h) { wasmgesture_anchor_x(h); });
      case 5:
        return expect_on(Kind::gesture, [&](u32 h) { wasmgesture_anchor_y(h); });
      case 6:
        return expect_on(Kind::gesture, [&](u32 h) { wasmgesture_angle(h); });
      case 7:
        return expect_on(Kind::gesture, [&](u32 h) { wasmgesture_bpm(h); });
      case 8:
        return expect_on(Kind::gesture, [&](u32 h) { wasmgesture_delete_proximity(h); });
      case 9:
        return expect_on(Kind::gesture, [&](u32 h) { wasmgesture_length(h); });
      case 10:
        return expect_on(Kind::gesture, [&](u32 h) {
          u32 sounding = wasmgesture_sounding(h);
          PENDALO_FUZZ_CHECK(sounding <= 1);
        });
      case 11:
        return expect_on(Kind::gesture, [&](u32 h) { wasmgesture_set_angle(h, number(in_)); });
      case 12:
        return expect_on(Kind::gesture,
                         [&](u32 h) { wasmgesture_set_reposition(h, in_.ConsumeIntegral<u32>()); });
      case 13:
        return expect_on(Kind::gesture, [&](u32 h) { wasmgesture_set_tempo(h, number(in_)); });
      default:
        return expect_on(Kind::gesture, [&](u32 h) { wasmgesture_start(h); });
    }
  }

  // The result record's address: the page's own (on the shadow stack), or one it must not pass.
  u32 result_address(bool& good) {
    good = false;
    switch (in_.ConsumeIntegralInRange(0, 4)) {
      case 0:
        return 0;
      case 1:
        return scratch_ + 2;  // misaligned
      case 2:
        return static_cast<u32>(pendalo::wasm::linear_memory::end() - 4);  // runs past the end
      case 3:
        return static_cast<u32>(pendalo::wasm::linear_memory::limit() + 64);  // beyond memory
      default:
        good = true;
        return scratch_;
    }
  }

  void take_beats() {
    Pick p = pick();
    bool address_good = false;
    u32 result = result_address(address_good);
    double horizon = number(in_);
    auto* record = reinterpret_cast<u32*>(static_cast<std::uintptr_t>(scratch_));
    record[0] = record[1] = 0xdeadbeef;
    bool was_refused = refused([&] { wasmschedule_beats_until(result, p.handle, horizon); });
    if (!good_for(p, Kind::schedule) || !address_good) {
      PENDALO_FUZZ_CHECK(was_refused);
      return;
    }
    if (was_refused) {
      PENDALO_FUZZ_CHECK(refusal == out_of_memory);
      return;
    }
    const u32 doubles = record[1];
    PENDALO_FUZZ_CHECK(doubles % 2 == 0);
    PENDALO_FUZZ_CHECK((doubles == 0) == (record[0] == 0));
    if (doubles == 0) return;
    const auto* beats = reinterpret_cast<const double*>(static_cast<std::uintptr_t>(record[0]));
    Held* held = live_held(p.handle);
    PENDALO_FUZZ_CHECK(held != nullptr);
    for (u32 i = 0; i < doubles; i += 2) {
      PENDALO_FUZZ_CHECK(beats[i] < horizon);
      PENDALO_FUZZ_CHECK(beats[i] > (i == 0 ? held->last_strike : beats[i - 2]));
      const double mark = beats[i + 1];
      PENDALO_FUZZ_CHECK(mark == 1.0 || mark == 0.5 || mark == 0.0 || mark == -1.0);
    }
    held->last_strike = beats[doubles - 2];
    blocks_.push_back({record[0], doubles, true});
    // The same schedule hands no beat out twice: right away, nothing more is due.
    bool again_refused = refused([&] { wasmschedule_beats_until(scratch_, p.handle, horizon); });
    PENDALO_FUZZ_CHECK(!again_refused && record[1] == 0);
  }

  // The page's release of a block, or a release of something that is no live block: ignored.
  void release_some_block() {
    u32 address = in_.ConsumeIntegral<u32>();
    Block* block = nullptr;
    if (!blocks_.empty() && in_.ConsumeBool()) {
      block = &blocks_[in_.ConsumeIntegralInRange<std::size_t>(0, blocks_.size() - 1)];
      address = block->address;
    }
    bool was_refused = refused([&] { release_buffer(address, in_.ConsumeIntegral<u32>(), 8); });
    PENDALO_FUZZ_CHECK(!was_refused);
    if (block != nullptr) block->live = false;
  }

  void free_one() {
    Pick p = pick();
    const u32 mode = in_.ConsumeIntegralInRange<u32>(0, 1);
    const Kind kind = static_cast<Kind>(in_.ConsumeIntegralInRange(0, 2));
    const bool good = good_for(p, kind);
    bool was_refused = refused([&] { free_call(kind)(p.handle, mode); });
    // The finaliser's release never throws; the wrapper's refuses what is not live of its kind.
    PENDALO_FUZZ_CHECK(was_refused == (!good && mode == 0));
    if (!good) return;
    for (auto& held : held_)
      if (held.live && held.handle == p.handle) held.live = false;
  }

  FuzzedDataProvider& in_;
  u32 scratch_;
  std::vector<Held> held_;
  std::vector<Block> blocks_;
};

}  // namespace

extern "C" void core_throw(const char* message, u32 length) {
  refusal = {message, length};
  std::longjmp(*catcher, 1);
}

void pendalo::fuzz::exercise(std::span<const std::uint8_t> input) {
  FuzzedDataProvider in(input.data(), input.size());
  Session session(in);
  for (int calls = 0; calls < 64 && in.remaining_bytes() > 0; ++calls) session.step();
  session.finish();
}
