#pragma once

#include <cstdint>

// The module's linear memory as the heap and the exports see it. In the page's module it is
// WebAssembly memory 0: it starts at address 0, the heap begins where the linker put
// `__heap_base`, and it grows by whole pages up to 4 GiB. The fuzzer builds the exports natively
// over a block of low addresses instead (core/fuzz/linear_memory_native.cpp), so that handles,
// which are addresses, still fit in 32 bits and the same checks run on the same numbers.

namespace pendalo::wasm::linear_memory {

inline constexpr std::uint64_t page_bytes = 65536;

#if defined(__wasm__)
extern "C" unsigned char __heap_base;

inline std::uint64_t begin() noexcept { return 0; }
inline std::uint64_t end() noexcept {
  return std::uint64_t{__builtin_wasm_memory_size(0)} * page_bytes;
}
inline std::uint64_t limit() noexcept { return std::uint64_t{1} << 32; }
inline std::uint64_t heap_base() noexcept { return reinterpret_cast<std::uintptr_t>(&__heap_base); }
inline bool grow(std::uint64_t pages) noexcept {
  return __builtin_wasm_memory_grow(0, static_cast<std::size_t>(pages)) !=
         static_cast<std::size_t>(-1);
}
#else
// The lowest address that is memory, one past the highest now, and one past the highest it can
// ever reach.
std::uint64_t begin() noexcept;
std::uint64_t end() noexcept;
std::uint64_t limit() noexcept;
std::uint64_t heap_base() noexcept;
// Adds `pages` to the end; false when the memory cannot grow that far.
bool grow(std::uint64_t pages) noexcept;
#endif

}  // namespace pendalo::wasm::linear_memory
