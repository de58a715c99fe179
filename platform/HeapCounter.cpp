/*
 * Replaces the global allocation operators so that each request adds one to a shared atomic
 * counter before memory is sought. The throwing forms go straight to Allocate or AllocateAligned;
 * the nothrow forms wrap the same two and turn an exception into nullptr. HeapAllocations only
 * reads the counter, so a measurement is the difference between two readings.
 */
#include "platform/HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace platform {
namespace {

std::atomic<uint64_t> allocations{0};

void* Allocate(std::size_t size) {
  // Counted once per request, outside the loop, so retries after a new-handler do not inflate the
  // figure. Relaxed order is enough because no other data is published through the counter.
  allocations.fetch_add(1, std::memory_order_relaxed);
  for (;;) {
    // malloc(0) may return null, which would look like exhaustion here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    // The handler is fetched again each round because it may install another one, or remove itself
    // to end the loop with bad_alloc.
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // Rounds up to the next multiple: size 20 with alignment 16 gives (20 + 15) / 16 * 16 = 32.
  const std::size_t a = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + a - 1) / a * a;
  for (;;) {
    if (void* p = std::aligned_alloc(a, rounded != 0 ? rounded : a)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

uint64_t HeapAllocations() { return allocations.load(std::memory_order_relaxed); }

}  // namespace platform

void* operator new(std::size_t size) { return platform::Allocate(size); }
void* operator new[](std::size_t size) { return platform::Allocate(size); }
// An exception leaving a noexcept function would end the process, so it is caught here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return platform::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return platform::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) { return platform::AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return platform::AllocateAligned(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return platform::AllocateAligned(size, a);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return platform::AllocateAligned(size, a);
  } catch (...) {
    return nullptr;
  }
}

// Memory from both malloc and aligned_alloc is released by free, so the delete forms can ignore
// size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
