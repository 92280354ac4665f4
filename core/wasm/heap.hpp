#pragma once

#include <cstddef>

// The module's own allocator. The core allocates only a handful of block sizes (three object
// records, small beat results, the handle table), so power-of-two classes with one free list
// each serve it well, and the module does without libc's general-purpose malloc, which alone
// would be about half of its size.

namespace pendalo::wasm {

// Null when the memory cannot grow any further. Blocks are 8-byte aligned.
void* allocate(std::size_t bytes) noexcept;
// The same, zero-filled.
void* allocate_zeroed(std::size_t bytes) noexcept;
// Takes null, or a block from allocate.
void release_block(void* block) noexcept;

}  // namespace pendalo::wasm
