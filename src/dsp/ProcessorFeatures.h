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

// The builds of a vectorised kernel: the baseline's (4 float or 2 double lanes, on every target)
// and the two compiled for AVX2 and AVX-512. Every build of a kernel gives the same values;
// Fastest picks the widest this processor runs.
enum class VectorKernel { Fastest, Baseline, Avx2, Avx512 };

inline bool kernelAvailable(VectorKernel kernel) {
  switch (kernel) {
    case VectorKernel::Fastest:
    case VectorKernel::Baseline:
      return true;
    case VectorKernel::Avx2:
      return cpuHasAvx2();
    case VectorKernel::Avx512:
      return cpuHasAvx512();
  }
  return false;
}

// The kernel to run for a request: Fastest as the widest available, one that is not available as
// the baseline.
inline VectorKernel kernelToRun(VectorKernel kernel) {
  if (kernel == VectorKernel::Fastest) {
    if (cpuHasAvx512()) return VectorKernel::Avx512;
    return cpuHasAvx2() ? VectorKernel::Avx2 : VectorKernel::Baseline;
  }
  return kernelAvailable(kernel) ? kernel : VectorKernel::Baseline;
}

}  // namespace ZORAVEL
