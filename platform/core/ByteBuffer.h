#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace platform {

// Allocates like std::allocator, but an element made without a value is left uninitialised
// rather than zeroed.
template <class T>
class UninitializedAllocator : public std::allocator<T> {
 public:
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };

  UninitializedAllocator() noexcept = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}  // NOLINT: conversion

  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

// Bytes for storage that is written right after it grows (socket reads, decrypted records):
// resize() costs no zero fill.
using ByteBuffer = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

// Resizes; when that reallocates, the bytes kept move in one block copy (the vector itself
// would copy them one at a time through the allocator) and the capacity at least doubles.
void resizeBuffer(ByteBuffer& buffer, size_t size);

}  // namespace platform
