// CountingNew: the count of every C++ allocation the program makes, so a benchmark can say how many a
// piece of work makes. The counting replacement of the global operator new is platform/HeapCounter's,
// which this links in; benchmarks read it as benchsupport::allocations.load().
#pragma once

#include <cstdint>

#include "platform/HeapCounter.h"

namespace benchsupport {

struct AllocationCount {
  uint64_t load() const { return platform::HeapAllocations(); }
};
inline constexpr AllocationCount allocations{};

}  // namespace benchsupport
