/*
 * Keeps one running total of the bytes handed out by operator new, and asks the kernel for the
 * resident size. The replaced new forms end in allocate and the delete forms in release, which
 * share the total. It is atomic because threads may allocate at once.
 */
#include "LiveMemory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<int64_t> live{0};

// Each block carries its size in front of it, so the release knows how much to take off.
constexpr size_t kHeader = alignof(std::max_align_t);

// Where kHeader is 16, a request for 100 bytes takes 116 from malloc, adds 100 to the total and
// returns raw + 16, which keeps malloc's alignment.
void *allocate(size_t size) {
  void *raw = std::malloc(size + kHeader);
  if (raw == nullptr) throw std::bad_alloc();
  *static_cast<size_t *>(raw) = size;
  live += static_cast<int64_t>(size);
  return static_cast<char *>(raw) + kHeader;
}

void release(void *p) noexcept {
  if (p == nullptr) return;
  char *raw = static_cast<char *>(p) - kHeader;
  // The size must be read before free gives the header back.
  live -= static_cast<int64_t>(*reinterpret_cast<size_t *>(raw));
  std::free(raw);
}

}  // namespace

void *operator new(size_t size) { return allocate(size); }
void *operator new[](size_t size) { return allocate(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept {
  // An exception leaving a noexcept function would end the program, so bad_alloc becomes null
  // here.
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void *p) noexcept { release(p); }
void operator delete[](void *p) noexcept { release(p); }
void operator delete(void *p, size_t) noexcept { release(p); }
void operator delete[](void *p, size_t) noexcept { release(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { release(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { release(p); }

namespace ZORAVEL {

int64_t liveHeapBytes() { return live.load(); }

int64_t residentBytes() {
  FILE *status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long long kib = 0;
  // atoll skips the blanks and stops at the unit: "VmRSS: 5120 kB" gives 5120, returned as
  // 5242880.
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atoll(line + 6);
  std::fclose(status);
  return static_cast<int64_t>(kib) * 1024;
}

}  // namespace ZORAVEL
