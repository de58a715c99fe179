// HeapCounter: how many times the program has allocated from the C++ heap, for the measurements that
// prove a frame allocates nothing.
//
// The file replaces the global operator new (every form) with one that counts and then allocates as
// the standard one does. It takes part in a program only when something calls HeapAllocations(),
// which is what links it in; a program that never asks keeps the standard allocator. Counting is one
// relaxed atomic increment, safe from any thread; the count includes the other threads' allocations.
#pragma once

#include <cstdint>

namespace platform {

// Allocations since the process started.
uint64_t HeapAllocations();

}  // namespace platform
