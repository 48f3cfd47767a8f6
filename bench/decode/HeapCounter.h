// Counts the heap in use by the whole program: every operator new of this binary goes through a
// counting replacement, so a benchmark can tell how many bytes and allocations a piece of work
// took.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZORAVEL {
namespace bench {

struct HeapCount {
  int64_t liveBytes;    // bytes allocated and not yet released
  int64_t allocations;  // allocations made since the program started
};

HeapCount heapCount();

}  // namespace bench
}  // namespace ZORAVEL
