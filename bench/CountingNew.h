// CountingNew: the program's global operator new and delete, counting every C++ allocation, so a
// benchmark can say how many a piece of work makes. Include it in exactly one file of a benchmark
// program (it defines the replacement operators, which a program has once).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace benchsupport {

inline std::atomic<uint64_t> allocations{0};

}  // namespace benchsupport

void* operator new(size_t n) {
  benchsupport::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
