// Counts the bytes held through operator new in this process, so a long run can show that the
// library's memory stays flat. The counting replaces the global allocation functions of the test
// program; the memory itself still comes from malloc, so the sanitizers go on checking it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZORAVEL {

// Bytes allocated through operator new and not yet released.
int64_t liveHeapBytes();

// Resident set size of the process in bytes (VmRSS), 0 where it cannot be read.
int64_t residentBytes();

}  // namespace ZORAVEL
