// Which vector instructions beyond the build's baseline this processor (and its operating system)
// runs, for the kernels compiled a second time for AVX2 and AVX-512 and chosen at run time. The
// probe is made explicitly, because a caller may be a static initialiser that runs before the
// compiler's own.
#pragma once

namespace ZORAVEL {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZORAVEL_WIDE_KERNELS 1
inline bool cpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
inline bool cpuHasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
}
#else
#define ZORAVEL_WIDE_KERNELS 0
inline bool cpuHasAvx2() { return false; }
inline bool cpuHasAvx512() { return false; }
#endif

}  // namespace ZORAVEL
