// The module's linear memory for the exports built natively: one block reserved below 2 GiB
// (MAP_32BIT), so that every address the core hands out fits the 32-bit handles the page passes,
// as in WebAssembly. Its first page stands for the module's data and shadow stack, where the
// page reserves its result records; the heap follows. Growth only moves the end, up to a limit
// far below 4 GiB, so the fuzzer also reaches the core's out-of-memory paths.
#include <sys/mman.h>

#include <cstdlib>

#include "../wasm/linear_memory.hpp"

namespace pendalo::wasm::linear_memory {
namespace {

constexpr std::uint64_t reserved_bytes = std::uint64_t{2} << 20;
constexpr std::uint64_t initial_pages = 2;

struct Block {
  std::uint64_t base;
  std::uint64_t size;
};

Block& block() noexcept {
  static Block memory = [] {
    void* base = ::mmap(nullptr, reserved_bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_32BIT, -1, 0);
    if (base == MAP_FAILED) std::abort();
    return Block{reinterpret_cast<std::uintptr_t>(base), initial_pages * page_bytes};
  }();
  return memory;
}

}  // namespace

std::uint64_t begin() noexcept { return block().base; }
std::uint64_t end() noexcept { return block().base + block().size; }
std::uint64_t limit() noexcept { return block().base + reserved_bytes; }
std::uint64_t heap_base() noexcept { return block().base + page_bytes; }

bool grow(std::uint64_t pages) noexcept {
  const std::uint64_t size = block().size + pages * page_bytes;
  if (size > reserved_bytes) return false;
  block().size = size;
  return true;
}

}  // namespace pendalo::wasm::linear_memory
