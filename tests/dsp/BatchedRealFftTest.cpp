/*
 * Checks the batched real FFT against the single-frame RealFft, which serves as the reference, for
 * each vector kernel that the processor can run. A batch is used in a fixed order: transform takes
 * the frames, then powers and packed read the results of that transform. The first test compares
 * whole spectra over many sizes and batch fills, and the second compares short bin ranges with the
 * full range from the same batch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "dsp/BatchedRealFft.h"
#include "dsp/RealFft.h"

namespace ZORAVEL {
namespace {

using Kernel = VectorKernel;

struct KernelName {
  Kernel kernel;
  const char *name;
};
const KernelName kKernels[] = {
    {Kernel::Baseline, "4 lanes"}, {Kernel::Avx2, "8 lanes"}, {Kernel::Avx512, "16 lanes"}};

// Draws from the caller's engine, so the values depend on all draws made before. A new draw
// anywhere changes the signals that follow it.
std::vector<float> randomSignal(size_t n, std::mt19937 &engine) {
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> x(n);
  for (float &v : x) v = uniform(engine);
  return x;
}

// The single-frame path: the frame times the window, zero from `length` on, through RealFft.
std::vector<float> singleFramePacked(const std::vector<float> &frame, const std::vector<float> &w,
                                     size_t length) {
  // RealFft works in place, so the frame is copied. Cells from length on keep this zero, which is
  // the padding.
  std::vector<float> a(frame.size(), 0.0f);
  for (size_t i = 0; i < length; ++i) a[i] = w.empty() ? frame[i] : frame[i] * w[i];
  RealFft(static_cast<int32_t>(a.size())).transform(a.data());
  return a;
}

// Reads one bin's power from the packed layout of n values, with m = n / 2. Bins 0 and m have no
// imaginary part and share the first two cells; bin k between them has its parts in cells 2k and
// 2k + 1. For n = 8, bin 3 uses cells 6 and 7, and bin 4 uses cell 1.
float powerOf(const std::vector<float> &packed, int32_t k) {
  const int32_t m = static_cast<int32_t>(packed.size()) / 2;
  if (k < 0 || k > m) return 0.0f;
  if (k == 0) return packed[0] * packed[0];
  if (k == m) return packed[1] * packed[1];
  return packed[2 * k] * packed[2 * k] + packed[2 * k + 1] * packed[2 * k + 1];
}

// Every size, every lane width this processor runs, every number of frames in a batch, with and
// without a window and with zero padding: the packed transform and the powers of each lane equal
// those of the single-frame path bit for bit, and bins outside the spectrum give 0.
TEST(BatchedRealFftTest, EveryLaneMatchesTheSingleFramePathBitForBit) {
  const uint32_t seed = 1801;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 engine(seed);
  for (const KernelName &k : kKernels) {
    // A kernel that is skipped draws nothing from the engine, so the same seed gives later kernels
    // other signals on another processor.
    if (!kernelAvailable(k.kernel)) continue;
    for (int32_t n = 4; n <= 4096; n *= 2) {
      BatchedRealFft batch(n, k.kernel);
      ASSERT_EQ(batch.size(), n);
      const std::vector<float> window = randomSignal(static_cast<size_t>(n), engine);
      for (int32_t count = 1; count <= BatchedRealFft::maxFrames; ++count) {
        // Bit 0 switches the window off and bit 1 shortens the frame: variant 2 is windowed and
        // padded, variant 1 is neither.
        for (const int32_t variant : {0, 1, 2, 3}) {
          const bool windowed = variant % 2 == 0;
          // The short length is odd for each size here (3 for n = 4), so the padding starts in the
          // middle of a pair of samples.
          const int32_t length = variant < 2 ? n : n / 2 + 1;
          SCOPED_TRACE(::testing::Message()
                       << k.name << ", n " << n << ", " << count << " frames, length " << length);
          std::vector<std::vector<float>> frames;
          std::vector<const float *> pointers;
          for (int32_t f = 0; f < count; ++f) {
            frames.push_back(randomSignal(static_cast<size_t>(n), engine));
            // The pointer stays valid when frames grows, because moving a vector keeps its heap
            // buffer.
            pointers.push_back(frames.back().data());
          }
          batch.transform(pointers.data(), count, length, windowed ? window.data() : nullptr);

          // Reaches three bins below 0 and four above n / 2, to cover the zeros outside the
          // spectrum on both sides.
          const int32_t first = -3, last = n / 2 + 4;
          // A power is never negative, so a cell that powers left unwritten still holds -1 and
          // fails the comparison.
          std::vector<std::vector<float>> rows(count, std::vector<float>(last - first + 1, -1.0f));
          std::vector<float *> out;
          for (auto &row : rows) out.push_back(row.data());
          batch.powers(first, last, out.data(), count);

          for (int32_t f = 0; f < count; ++f) {
            const std::vector<float> want =
                singleFramePacked(frames[f], windowed ? window : std::vector<float>(), length);
            std::vector<float> got(static_cast<size_t>(n));
            batch.packed(f, got.data());
            for (int32_t i = 0; i < n; ++i)
              ASSERT_EQ(got[i], want[i]) << "frame " << f << ", a[" << i << "]";
            // Row cells count from first, so bin b lies at b - first: bin 0 is cell 3.
            for (int32_t b = first; b <= last; ++b)
              ASSERT_EQ(rows[f][b - first], powerOf(want, b)) << "frame " << f << ", bin " << b;
          }
        }
      }
    }
  }
}

// A few bins at a time, from anywhere in the spectrum (the ranges a decoder keeps), as the whole.
TEST(BatchedRealFftTest, PartsOfTheSpectrumAsTheWhole) {
  const uint32_t seed = 1802;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 engine(seed);
  const int32_t n = 2048;
  for (const KernelName &k : kKernels) {
    if (!kernelAvailable(k.kernel)) continue;
    SCOPED_TRACE(k.name);
    BatchedRealFft batch(n, k.kernel);
    std::vector<std::vector<float>> frames;
    std::vector<const float *> pointers;
    for (int32_t f = 0; f < 4; ++f) {
      frames.push_back(randomSignal(n, engine));
      pointers.push_back(frames.back().data());
    }
    batch.transform(pointers.data(), 4, n, nullptr);
    // The full spectrum, bins 0 to 1024, is read once and serves as the reference for all trials.
    std::vector<std::vector<float>> whole(4, std::vector<float>(n / 2 + 1));
    std::vector<float *> out;
    for (auto &row : whole) out.push_back(row.data());
    batch.powers(0, n / 2, out.data(), 4);
    // Ranges hold 1 to 41 bins and may start up to 20 bins outside either end, so some straddle an
    // edge and some lie wholly outside, such as -20 to -15.
    std::uniform_int_distribution<int32_t> bin(-20, n / 2 + 20), extent(0, 40);
    for (int32_t trial = 0; trial < 200; ++trial) {
      const int32_t first = bin(engine), last = first + extent(engine);
      std::vector<std::vector<float>> part(4, std::vector<float>(last - first + 1));
      std::vector<float *> partOut;
      for (auto &row : part) partOut.push_back(row.data());
      // Reads the same transform again each time, so powers must leave the batch's results
      // unchanged.
      batch.powers(first, last, partOut.data(), 4);
      for (int32_t f = 0; f < 4; ++f)
        for (int32_t b = first; b <= last; ++b)
          ASSERT_EQ(part[f][b - first], b >= 0 && b <= n / 2 ? whole[f][b] : 0.0f)
              << "bins " << first << ".." << last << ", frame " << f << ", bin " << b;
    }
  }
}

}  // namespace
}  // namespace ZORAVEL
