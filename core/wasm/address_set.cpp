#include "address_set.hpp"

#include "heap.hpp"

namespace pendalo::wasm {

namespace {
// Real addresses are 8-byte aligned, so 0 and 1 can mark empty and removed slots.
constexpr std::uint32_t EMPTY = 0;
constexpr std::uint32_t REMOVED = 1;

std::uint32_t hash(std::uint32_t address) noexcept { return (address >> 3) * 2654435761u; }
}  // namespace

std::uint32_t* AddressSet::slot_for(std::uint32_t address) const noexcept {
  if (capacity_ == 0) return nullptr;
  const std::uint32_t mask = capacity_ - 1;
  for (std::uint32_t i = hash(address) & mask, n = 0; n < capacity_; i = (i + 1) & mask, ++n) {
    if (slots_[i] == address) return &slots_[i];
    if (slots_[i] == EMPTY) return nullptr;
  }
  return nullptr;
}

bool AddressSet::contains(std::uint32_t address) const noexcept {
  return address > REMOVED && slot_for(address) != nullptr;
}

bool AddressSet::erase(std::uint32_t address) noexcept {
  if (address <= REMOVED) return false;
  std::uint32_t* slot = slot_for(address);
  if (slot == nullptr) return false;
  *slot = REMOVED;
  --live_;
  return true;
}

// Doubles the table when it is getting full of live entries; otherwise rebuilds it at the
// same size, which clears the tombstones that objects made and released again leave behind.
bool AddressSet::rehash() noexcept {
  std::uint32_t capacity = capacity_ == 0 ? 64 : capacity_;
  if ((live_ + 1) * 4 > capacity) capacity *= 2;
  auto* slots =
      static_cast<std::uint32_t*>(allocate_zeroed(std::size_t{capacity} * sizeof(std::uint32_t)));
  if (slots == nullptr) return false;
  std::uint32_t* old = slots_;
  const std::uint32_t old_capacity = capacity_;
  slots_ = slots;
  capacity_ = capacity;
  used_ = 0;
  for (std::uint32_t i = 0; i < old_capacity; ++i) {
    if (old[i] > REMOVED) {
      std::uint32_t j = hash(old[i]) & (capacity - 1);
      while (slots_[j] != EMPTY) j = (j + 1) & (capacity - 1);
      slots_[j] = old[i];
      ++used_;
    }
  }
  release_block(old);
  return true;
}

bool AddressSet::insert(std::uint32_t address) noexcept {
  if (address <= REMOVED) return false;
  if (contains(address)) return true;
  // Keep at least half the slots empty so probes stay short and always end.
  if ((used_ + 1) * 2 > capacity_ && !rehash()) return false;
  const std::uint32_t mask = capacity_ - 1;
  std::uint32_t i = hash(address) & mask;
  while (slots_[i] > REMOVED) i = (i + 1) & mask;
  if (slots_[i] == EMPTY) ++used_;
  slots_[i] = address;
  ++live_;
  return true;
}

}  // namespace pendalo::wasm
