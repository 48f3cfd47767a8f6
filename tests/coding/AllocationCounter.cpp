#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
bool armed = false;
int allocations = 0;
}  // namespace

// Replacements of the global allocation functions for this test program; kept in their own file so
// that the compiler sees the malloc/free pairing only here.
void *operator new(std::size_t size) {
  if (armed) ++allocations;
  if (void *p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace ZORAVEL {

AllocationCounter::AllocationCounter() {
  allocations = 0;
  armed = true;
}
AllocationCounter::~AllocationCounter() { armed = false; }
int AllocationCounter::count() const { return allocations; }

}  // namespace ZORAVEL
