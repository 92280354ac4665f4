#include "heap.hpp"

#include <cstdint>

#include "linear_memory.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define PENDALO_HEAP_POISONING 1
#endif
#endif

namespace pendalo::wasm {

namespace {

constexpr std::uint32_t HEADER = 8;  // keeps payloads 8-byte aligned
constexpr std::uint32_t MIN_CLASS = 4;
constexpr std::uint32_t MAX_CLASS = 31;

struct FreeBlock {
  FreeBlock* next;
};

// Block of class k: 2^k bytes, the class in its first word, the payload after the header.
FreeBlock* free_lists[MAX_CLASS + 1];
// 64 bits wide: a heap that fills the whole 4 GiB ends exactly at 2^32.
std::uint64_t bump = 0;

// Under AddressSanitizer (the fuzzer's native build) a free block is poisoned past its class
// word and free-list link, so a read or write through a handle or result address the core has
// let go of is reported where it happens. The page's module has no such checks.
void mark_free(unsigned char* block, std::uint32_t k) noexcept {
#ifdef PENDALO_HEAP_POISONING
  const std::size_t kept = HEADER + sizeof(FreeBlock);
  ASAN_POISON_MEMORY_REGION(block + kept, (std::size_t{1} << k) - kept);
#else
  (void)block;
  (void)k;
#endif
}

void mark_used(unsigned char* block, std::uint32_t k) noexcept {
#ifdef PENDALO_HEAP_POISONING
  ASAN_UNPOISON_MEMORY_REGION(block, std::size_t{1} << k);
#else
  (void)block;
  (void)k;
#endif
}

std::uint32_t class_for(std::size_t bytes) noexcept {
  std::uint32_t k = MIN_CLASS;
  while (k <= MAX_CLASS && (std::size_t{1} << k) - HEADER < bytes) ++k;
  return k;
}

unsigned char* carve(std::uint32_t k) noexcept {
  if (bump == 0) bump = (linear_memory::heap_base() + 7) & ~std::uint64_t{7};
  const std::uint64_t size = std::uint64_t{1} << k;
  const std::uint64_t end = bump + size;
  if (end > linear_memory::end()) {
    const std::uint64_t page = linear_memory::page_bytes;
    const std::uint64_t pages = (end - linear_memory::end() + page - 1) / page;
    if (end > linear_memory::limit() || !linear_memory::grow(pages)) return nullptr;
  }
  auto* block = reinterpret_cast<unsigned char*>(static_cast<std::uintptr_t>(bump));
  bump = end;
  return block;
}

// When the memory cannot grow, a free block of a larger class is halved down to class k;
// the halves it sheds go to their own lists. Blocks are never merged again, which the core's
// few sizes do not need.
unsigned char* split_larger(std::uint32_t k) noexcept {
  std::uint32_t j = k + 1;
  while (j <= MAX_CLASS && free_lists[j] == nullptr) ++j;
  if (j > MAX_CLASS) return nullptr;
  unsigned char* block = reinterpret_cast<unsigned char*>(free_lists[j]) - HEADER;
  free_lists[j] = free_lists[j]->next;
  while (j > k) {
    --j;
    unsigned char* half_block = block + (std::size_t{1} << j);
    mark_used(half_block, j);
    auto* half = reinterpret_cast<FreeBlock*>(half_block + HEADER);
    half->next = free_lists[j];
    free_lists[j] = half;
    mark_free(half_block, j);
  }
  return block;
}

}  // namespace

void* allocate(std::size_t bytes) noexcept {
  const std::uint32_t k = class_for(bytes);
  if (k > MAX_CLASS) return nullptr;
  unsigned char* block;
  if (free_lists[k] != nullptr) {
    block = reinterpret_cast<unsigned char*>(free_lists[k]) - HEADER;
    free_lists[k] = free_lists[k]->next;
  } else {
    block = carve(k);
    if (block == nullptr) block = split_larger(k);
    if (block == nullptr) return nullptr;
  }
  mark_used(block, k);
  *reinterpret_cast<std::uint32_t*>(block) = k;
  return block + HEADER;
}

void* allocate_zeroed(std::size_t bytes) noexcept {
  auto* block = static_cast<unsigned char*>(allocate(bytes));
  if (block != nullptr) __builtin_memset(block, 0, bytes);
  return block;
}

void release_block(void* payload) noexcept {
  if (payload == nullptr) return;
  const std::uint32_t k =
      *reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(payload) - HEADER);
  auto* entry = static_cast<FreeBlock*>(payload);
  entry->next = free_lists[k];
  free_lists[k] = entry;
  mark_free(static_cast<unsigned char*>(payload) - HEADER, k);
}

}  // namespace pendalo::wasm
