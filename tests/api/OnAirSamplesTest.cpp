// The samples of every mode at the two rates the on-air format is made for, pinned bit for bit:
// a change to how a handle comes by its tone plan must not move a single sample. The fingerprints
// were taken from the library as it stood before handles kept their own plans (glibc's sin).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "zoravel.h"

namespace zoravel_test {
namespace {

// FNV-1a over the bit patterns of the samples.
uint64_t fingerprint(const std::vector<float> &samples) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (float s : samples) {
    uint32_t bits;
    std::memcpy(&bits, &s, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      hash ^= (bits >> (8 * i)) & 0xffu;
      hash *= 0x100000001b3u;
    }
  }
  return hash;
}

TEST(OnAirSamples, EveryModeAtBothRatesIsUnchanged) {
  struct Case {
    int mode;
    float rate;         // Hz
    float customBase;   // Hz, custom mode only
    int customSpacing;  // custom mode only
    size_t length;      // samples
    uint64_t fingerprint;
  };
  const Case cases[] = {
      {ZORAVEL_MODE_AUDIBLE, 44100.0f, 0.0f, 0, 92160, 0xcb8fa2cc2b182f13u},
      {ZORAVEL_MODE_AUDIBLE, 48000.0f, 0.0f, 0, 100300, 0xab64aa79f188afadu},
      {ZORAVEL_MODE_NONAUDIBLE, 44100.0f, 0.0f, 0, 92160, 0xfed5af8c645dfb80u},
      {ZORAVEL_MODE_NONAUDIBLE, 48000.0f, 0.0f, 0, 100300, 0xf7ccfa64d503cfe3u},
      {ZORAVEL_MODE_COMPRESSION, 44100.0f, 0.0f, 0, 92160, 0xb2d70f4978d43f48u},
      {ZORAVEL_MODE_COMPRESSION, 48000.0f, 0.0f, 0, 100300, 0x1f1b968c43c843bcu},
      {ZORAVEL_MODE_ALL, 44100.0f, 0.0f, 0, 92160, 0xfed5af8c645dfb80u},
      {ZORAVEL_MODE_ALL, 48000.0f, 0.0f, 0, 100300, 0xf7ccfa64d503cfe3u},
      {ZORAVEL_MODE_CUSTOM, 44100.0f, 12000.0f, 1, 92160, 0xd543af2baacd4dbdu},
      {ZORAVEL_MODE_CUSTOM, 48000.0f, 12000.0f, 1, 100300, 0xfaaa6a50e4a5bce6u},
      {ZORAVEL_MODE_CUSTOM, 44100.0f, 10000.0f, 2, 92160, 0xe0b4f72d1edee8a0u},
      {ZORAVEL_MODE_CUSTOM, 48000.0f, 15000.0f, 4, 100300, 0xa43de8901b9ed28eu},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.rate) + " Hz");
    Handle h;
    ASSERT_EQ(ZORAVEL_Configure(c.mode, c.rate, 4096, h.get()), 0);
    if (c.mode == ZORAVEL_MODE_CUSTOM) {
      ZORAVEL_SetCustomBaseFreq(c.customBase, c.customSpacing, h.get());
    }
    const std::vector<float> audio = encodeAll(h.get(), "hello1234");
    EXPECT_EQ(audio.size(), c.length);
    EXPECT_EQ(fingerprint(audio), c.fingerprint) << std::hex << "0x" << fingerprint(audio);
  }
  ZORAVEL_SetCustomBaseFreq(12000.0f, 1, nullptr);
}

}  // namespace
}  // namespace zoravel_test
