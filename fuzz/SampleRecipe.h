// Turns fuzzer bytes into stretches of audio: raw bit patterns, runs of extreme values (NaN,
// infinities, denormals, the largest floats), noise, tones and slices of real message audio, so a
// short input can still carry a receiver deep into a message.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "FuzzInput.h"

namespace ZORAVEL {

inline const float kExtremeValues[] = {
    std::numeric_limits<float>::quiet_NaN(),
    -std::numeric_limits<float>::quiet_NaN(),
    std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(),
    FLT_MAX,
    -FLT_MAX,
    FLT_MIN,
    std::numeric_limits<float>::denorm_min(),
    -std::numeric_limits<float>::denorm_min(),
    0.0f,
    -0.0f,
    1.0f,
    -1.0f,
    1e30f,
    1e-30f,
    0.5f,
};

inline const float kGains[] = {1.0f, 0.5f, 0.01f, 1e-6f, 1e-38f, 0.0f, -1.0f, 4.0f, 1e20f, 1e38f};

// Appends one stretch chosen by the input to out, never more than maxSamples in all. messages are
// clean recordings the input may slice and scale (any of them may be empty).
inline void appendStretch(FuzzInput &in, const std::vector<std::vector<float>> &messages,
                          size_t maxSamples, std::vector<float> &out) {
  const size_t room = out.size() < maxSamples ? maxSamples - out.size() : 0;
  if (room == 0) return;
  const uint8_t kind = in.u8() % 5;
  size_t length = 0;
  switch (kind) {
    case 0: {  // raw bit patterns
      length = in.u8() + 1;
      for (size_t i = 0; i < length && i < room; ++i) out.push_back(in.rawFloat());
      return;
    }
    case 1: {  // a run of one extreme value
      const float value = in.pick(kExtremeValues);
      length = in.u16() % 8193;
      out.insert(out.end(), length < room ? length : room, value);
      return;
    }
    case 2: {  // a slice of a message, scaled
      if (messages.empty()) return;
      const std::vector<float> &message = messages[in.u8() % messages.size()];
      if (message.empty()) return;
      const size_t start = in.u32() % message.size();
      size_t count = (static_cast<size_t>(in.u16()) * 4) % (message.size() - start + 1);
      if (in.u8() & 1) count = message.size() - start;  // most often: the rest of the message
      const float gain = in.pick(kGains);
      for (size_t i = 0; i < count && i < room; ++i) out.push_back(message[start + i] * gain);
      return;
    }
    case 3: {  // deterministic noise
      uint32_t state = in.u32() | 1u;
      const float gain = in.pick(kGains);
      length = in.u16() % 16385;
      for (size_t i = 0; i < length && i < room; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        out.push_back(gain * (static_cast<float>(state) / 2147483648.0f - 1.0f));
      }
      return;
    }
    default: {  // a tone, Hz chosen freely, phase stepped per sample
      const float cyclesPerSample = static_cast<float>(in.u16()) / 65536.0f;
      const float gain = in.pick(kGains);
      length = in.u16() % 16385;
      for (size_t i = 0; i < length && i < room; ++i)
        out.push_back(gain * std::sin(6.2831853f * cyclesPerSample * static_cast<float>(i)));
      return;
    }
  }
}

}  // namespace ZORAVEL
