#pragma once

#include <cstdint>

// The set of addresses the core has handed out (objects, or result blocks). Exports check a
// handle against it before touching memory, so a stale, forged or wrong-kind handle becomes
// an error instead of a read through a wild pointer. Open addressing, linear probing.

namespace pendalo::wasm {

class AddressSet {
 public:
  // False when the table could not grow; the address is then not in the set.
  bool insert(std::uint32_t address) noexcept;
  bool contains(std::uint32_t address) const noexcept;
  bool erase(std::uint32_t address) noexcept;

 private:
  std::uint32_t* slot_for(std::uint32_t address) const noexcept;
  bool rehash() noexcept;

  std::uint32_t* slots_ = nullptr;
  std::uint32_t capacity_ = 0;  // a power of two, or 0
  std::uint32_t used_ = 0;      // live entries and tombstones
  std::uint32_t live_ = 0;
};

}  // namespace pendalo::wasm
