// The audio a message needs around it, as zoravel.h and zoravel_robust.h state it: 15 ms ahead of
// it for the decoder (none for the robust receiver), and at the end of a stream the silence that
// drains each of them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "zoravel.h"
#include "zoravel_robust.h"

namespace zoravel_test {
namespace {

constexpr int kModes[] = {ZORAVEL_MODE_AUDIBLE, ZORAVEL_MODE_NONAUDIBLE, ZORAVEL_MODE_COMPRESSION,
                          ZORAVEL_MODE_ALL, ZORAVEL_MODE_CUSTOM};

std::vector<std::string> robustTexts(void *robust, const std::vector<float> &audio) {
  std::vector<std::string> texts;
  ZORAVEL_RobustDecodeAudioBuffer(audio.data(), static_cast<int>(audio.size()), robust);
  char text[10];
  while (ZORAVEL_RobustGetMessage(text, robust) != 0) texts.emplace_back(text);
  return texts;
}

TEST(StreamMargins, TheDocumentedAudioAroundAMessageIsEnough) {
  for (float rate : {44100.0f, 48000.0f}) {
    const int slot = static_cast<int>(rate * 0.104489796f);
    const int lead = static_cast<int>(std::ceil(rate * 0.015f));  // 15 ms
    const int drain = 2 * 2048 + slot;
    const int robustTail = static_cast<int>(rate * 0.25f);
    for (int mode : kModes) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " at " + std::to_string(rate));
      Handle h;
      ASSERT_EQ(ZORAVEL_Configure(mode, rate, 1024, h.get()), 0);
      const std::vector<float> message = encodeAll(h.get(), "margins12");
      // The stream ends with the message; the drain is fed after it, in blocks like the rest.
      const Reception r = receive(h.get(), padded(message, lead, drain), 1024);
      ASSERT_EQ(r.messages.size(), 1u);
      EXPECT_EQ(r.messages[0].text, "margins12");

      void *robust = ZORAVEL_RobustCreate(mode, rate);
      ASSERT_NE(robust, nullptr);
      EXPECT_EQ(robustTexts(robust, padded(message, 0, robustTail)),
                std::vector<std::string>{"margins12"});
      ZORAVEL_RobustDestroy(robust);
    }
  }
}

}  // namespace
}  // namespace zoravel_test
