#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "EncoderFactory.h"
#include "encoder/ToneOscillator.h"
#include "golden/ReferenceTransmitter.h"

namespace ZORAVEL {
namespace {

constexpr double kTwoPi = 6.2831854820251465;  // 2 pi as the transmitters use it

// The phase advances as the transmitters always advanced it, and the sine stays within the
// bound of the library sine of that phase: over long runs, for steps from tiny to near pi, across
// step changes; outside 0 < step < pi (and for NaN) it is the library sine itself.
TEST(ToneOscillatorTest, TracksTheLibrarySineOfItsPhase) {
  const uint32_t seed = 1812;
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> step(1e-6, 3.14159);
  ToneOscillator oscillator;
  double phase = 0.0;
  double worst = 0.0;
  for (int32_t run = 0; run < 200; ++run) {
    const double s = run % 50 == 0 ? 3.1415926 : step(engine);
    oscillator.setStep(s);
    for (int32_t k = 0; k < 5000; ++k) {
      phase += s;
      if (phase > kTwoPi) phase -= kTwoPi;
      const double got = oscillator.next();
      ASSERT_EQ(oscillator.phase(), phase) << "seed " << seed << ", run " << run;
      worst = std::max(worst, std::fabs(got - std::sin(phase)));
    }
  }
  EXPECT_LT(worst, ToneOscillator::maxError) << "seed " << seed;
  for (const double s : {4.0, 7.0, -0.3, std::nan("")}) {
    oscillator.setStep(s);
    for (int32_t k = 0; k < 40; ++k) {
      const double got = oscillator.next();
      const double want = std::sin(oscillator.phase());
      ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "step " << s << ", sample " << k;
    }
  }
}

// Every sample of every plan at both on-air rates (and one other analysis length), over texts
// that between them sound every symbol, is the sample the sine-per-sample transmitter gave, or
// one float step from it.
TEST(ToneOscillatorTest, TransmittersWithinOneFloatStepOfTheReference) {
  const char *texts[] = {"0123456789", "abcdefghij", "klmnopqrst", "uvuvuv0000", "hello1234"};
  struct Plan {
    PlanKind kind;
    CustomPlan custom;
  };
  const Plan plans[] = {{PlanKind::Audible, {}},
                        {PlanKind::NonAudible, {}},
                        {PlanKind::Compression, {}},
                        {PlanKind::Custom, {}},
                        {PlanKind::Custom, {15000.0f, 2}}};
  int64_t samples = 0, oneStep = 0;
  for (const Plan &plan : plans) {
    for (const float rate : {44100.0f, 48000.0f, 22050.0f}) {
      auto encoder =
          makeEncoder(plan.kind, rate, 4096, rate == 22050.0f ? 1024 : 2048, plan.custom);
      for (const char *text : texts) {
        SCOPED_TRACE(::testing::Message()
                     << "plan " << static_cast<int>(plan.kind) << ", " << rate << " Hz, " << text);
        const int32_t n = encoder->encodeData(
            text, 0, static_cast<int32_t>(std::string(text).size()), nullptr, 0);
        const std::vector<float> want =
            reference::transmit(plan.kind, rate, text, 0, nullptr, plan.custom);
        ASSERT_EQ(n, static_cast<int32_t>(want.size()));
        for (int32_t i = 0; i < n; ++i) {
          const int64_t d = reference::floatSteps(encoder->samples()[i], want[i]);
          ASSERT_LE(d, 1) << "sample " << i << ": " << encoder->samples()[i] << " against "
                          << want[i];
          oneStep += d;
        }
        samples += n;
      }
    }
  }
  // How many samples landed on the neighbouring float (none of these, when this was written).
  RecordProperty("samples", static_cast<int>(samples));
  RecordProperty("one_float_step", static_cast<int>(oneStep));
  EXPECT_GT(samples, 6000000);
}

}  // namespace
}  // namespace ZORAVEL
