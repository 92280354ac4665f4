#pragma once

#include <cstdint>
#include <new>

#include "address_set.hpp"
#include "core_error.hpp"
#include "heap.hpp"

// Core objects live in module memory behind a small header; a handle is the address of the
// header. Every export resolves its handle here first: 0, an address the core never handed
// out, an object of another kind, or one that is busy becomes an error through core_throw.

namespace pendalo::wasm {

enum class Kind : std::uint32_t {
  Gesture = 1,
  Motion = 2,
  Schedule = 3,
  OnsetStream = 4,  // onset_exports.cpp
  OwnSound = 8,     // echo_exports.cpp
};

enum class ReleaseMode : std::uint32_t {
  Explicit = 0,   // the wrapper's free(): misuse is an error
  Finalizer = 1,  // the page's finaliser: it must never throw, so misuse is ignored
};

struct Header {
  Kind kind;
  std::uint32_t busy;
};

template <class T>
struct Object {
  Header header;
  T value;
};

AddressSet& live_objects() noexcept;

inline std::uint32_t address_of(const void* p) noexcept {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

template <class T>
Object<T>* find(std::uint32_t handle, Kind kind) noexcept {
  if (!live_objects().contains(handle)) return nullptr;
  auto* object = reinterpret_cast<Object<T>*>(static_cast<std::uintptr_t>(handle));
  return object->header.kind == kind ? object : nullptr;
}

template <class T>
std::uint32_t create(Kind kind, const T& value) noexcept {
  void* memory = allocate(sizeof(Object<T>));
  if (memory == nullptr) fail(CoreError::OutOfMemory);
  auto* object = new (memory) Object<T>{{kind, 0}, value};
  if (!live_objects().insert(address_of(object))) {
    release_block(memory);
    fail(CoreError::OutOfMemory);
  }
  return address_of(object);
}

// The object behind a handle, for a call that is about to use it.
template <class T>
Object<T>& resolve(std::uint32_t handle, Kind kind) noexcept {
  if (handle == 0) fail(CoreError::NullHandle);
  Object<T>* object = find<T>(handle, kind);
  if (object == nullptr) fail(CoreError::UnknownHandle);
  if (object->header.busy != 0) fail(CoreError::Reentrant);
  return *object;
}

template <class T>
void release(std::uint32_t handle, Kind kind, std::uint32_t mode) noexcept {
  const bool quiet = static_cast<ReleaseMode>(mode) == ReleaseMode::Finalizer;
  if (handle == 0) {
    if (quiet) return;
    fail(CoreError::NullHandle);
  }
  Object<T>* object = find<T>(handle, kind);
  if (object == nullptr) {
    if (quiet) return;
    fail(CoreError::UnknownHandle);
  }
  if (object->header.busy != 0) {
    if (quiet) return;
    fail(CoreError::ReleasedInUse);
  }
  live_objects().erase(handle);
  object->~Object<T>();
  release_block(object);
}

}  // namespace pendalo::wasm
