/*
 * Replaces the program's global operator new and delete with versions that keep two process-wide
 * atomic totals: the bytes now live and the allocations made so far. Each block stores its
 * requested size ahead of the returned pointer, so a delete subtracts what its new added, even
 * when it is told no size. Plain and over-aligned blocks place that header differently, so each
 * delete form must undo the layout of its matching new. Callers read the totals through heapCount
 * before and after some work and take the difference.
 */
#include "HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> allocations{0};

// Each block carries its size in front, so that every form of delete can subtract it.
constexpr size_t kHeader = alignof(std::max_align_t);

void *countedAlloc(size_t size) {
  void *raw = std::malloc(size + kHeader);
  // Throws before either total changes, so a failed allocation is not counted.
  if (raw == nullptr) throw std::bad_alloc();
  *static_cast<size_t *>(raw) = size;
  liveBytes += static_cast<int64_t>(size);
  ++allocations;
  return static_cast<char *>(raw) + kHeader;
}

void countedFree(void *p) {
  if (p == nullptr) return;
  void *raw = static_cast<char *>(p) - kHeader;
  liveBytes -= static_cast<int64_t>(*static_cast<size_t *>(raw));
  std::free(raw);
}

// Over-aligned blocks keep the size in the word just below the returned pointer.
void *countedAlignedAlloc(size_t size, size_t align) {
  // The header is a multiple of align, so p stays aligned, and aligned_alloc gets a total rounded
  // up to a multiple of align. For 100 bytes aligned to 64 the header is 64 and the total 227 / 64
  // * 64 = 192, enough for the 164 needed.
  const size_t header = align < kHeader ? kHeader : align;
  const size_t total = (size + header + align - 1) / align * align;
  void *raw = std::aligned_alloc(align, total);
  if (raw == nullptr) throw std::bad_alloc();
  char *p = static_cast<char *>(raw) + header;
  reinterpret_cast<size_t *>(p)[-1] = size;
  liveBytes += static_cast<int64_t>(size);
  ++allocations;
  return p;
}

void countedAlignedFree(void *p, size_t align) {
  if (p == nullptr) return;
  // Must give the same header as countedAlignedAlloc did for this align, or free would get a wrong
  // address.
  const size_t header = align < kHeader ? kHeader : align;
  liveBytes -= static_cast<int64_t>(static_cast<size_t *>(p)[-1]);
  std::free(static_cast<char *>(p) - header);
}

}  // namespace

void *operator new(size_t size, std::align_val_t a) {
  return countedAlignedAlloc(size, static_cast<size_t>(a));
}
void *operator new[](size_t size, std::align_val_t a) {
  return countedAlignedAlloc(size, static_cast<size_t>(a));
}
void operator delete(void *p, std::align_val_t a) noexcept {
  countedAlignedFree(p, static_cast<size_t>(a));
}
void operator delete[](void *p, std::align_val_t a) noexcept {
  countedAlignedFree(p, static_cast<size_t>(a));
}
void operator delete(void *p, size_t, std::align_val_t a) noexcept {
  countedAlignedFree(p, static_cast<size_t>(a));
}
void operator delete[](void *p, size_t, std::align_val_t a) noexcept {
  countedAlignedFree(p, static_cast<size_t>(a));
}

void *operator new(size_t size) { return countedAlloc(size); }
void *operator new[](size_t size) { return countedAlloc(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept {
  try {
    return countedAlloc(size);
  } catch (...) {
    return nullptr;
  }
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept {
  try {
    return countedAlloc(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void *p) noexcept { countedFree(p); }
void operator delete[](void *p) noexcept { countedFree(p); }
void operator delete(void *p, size_t) noexcept { countedFree(p); }
void operator delete[](void *p, size_t) noexcept { countedFree(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { countedFree(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { countedFree(p); }

namespace ZORAVEL {
namespace bench {

HeapCount heapCount() { return {liveBytes.load(), allocations.load()}; }

}  // namespace bench
}  // namespace ZORAVEL
