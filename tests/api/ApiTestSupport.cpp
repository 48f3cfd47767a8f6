/*
 * Drives the C interface for the tests in both directions. encodeAll() starts a message and
 * readAll() fetches its blocks until none is left. receive() plays audio to the decoder block by
 * block and passes every event to collect(), which fetches the text and figures when a message is
 * complete.
 */
#include "ApiTestSupport.h"

#include <algorithm>
#include <cstring>

namespace zoravel_test {

std::vector<float> readAll(void *handle, std::vector<int> *blockCounts) {
  std::vector<float> all;
  // The fetch call takes no buffer size, so the buffer must hold the largest block a handle may be
  // configured for.
  std::vector<float> block(kMaxBlock);
  for (;;) {
    const int n = ZORAVEL_GetEncodedAudioBuffer(block.data(), handle);
    if (blockCounts != nullptr) blockCounts->push_back(n);
    if (n <= 0) break;
    all.insert(all.end(), block.begin(), block.begin() + n);
  }
  return all;
}

std::vector<float> encodeAll(void *handle, const std::string &text, int synthMode,
                             const std::string &melody) {
  ZORAVEL_EncodeDataToAudioBuffer(text.data(), static_cast<int32_t>(text.size()), synthMode,
                                  melody.data(), static_cast<int32_t>(melody.size()), handle);
  return readAll(handle);
}

namespace {

void collect(int event, void *handle, Reception &r) {
  r.events.push_back(event);
  // Event -3 marks a complete message. It is fetched before the decoder is called again, so the
  // figures belong to this message.
  if (event != -3) return;
  char text[10];
  Message m;
  m.verdict = ZORAVEL_GetDecodedData(text, handle);
  // The length is bounded by the buffer, so the read stays within its 10 bytes even without a
  // closing zero.
  m.text.assign(text, strnlen(text, sizeof text));
  m.confidence = ZORAVEL_GetConfidence(handle);
  m.confidenceError = ZORAVEL_GetConfidenceError(handle);
  m.confidenceNoise = ZORAVEL_GetConfidenceNoise(handle);
  m.volumeDb = ZORAVEL_GetReceivedNirtVolume(handle);
  m.decodedMode = ZORAVEL_GetDecodedMode(handle);
  r.messages.push_back(m);
}

}  // namespace

Reception receive(void *handle, const std::vector<float> &audio, int blockSize) {
  Reception r;
  std::vector<float> block;
  const size_t step =
      blockSize > 0 ? static_cast<size_t>(blockSize) : std::max<size_t>(audio.size(), 1);
  for (size_t start = 0; start < audio.size(); start += step) {
    // The last block may be short: 2500 samples in steps of 1024 give 1024, 1024 and 452.
    const size_t n = std::min(step, audio.size() - start);
    block.assign(audio.begin() + start, audio.begin() + start + n);  // a fresh capture buffer
    int event = ZORAVEL_DecodeAudioBuffer(block.data(), static_cast<int>(n), handle);
    while (event != -1) {
      collect(event, handle, r);
      // A call with count 0 adds no audio and only asks for further events from the block just
      // given.
      event = ZORAVEL_DecodeAudioBuffer(block.data(), 0, handle);
    }
  }
  return r;
}

std::vector<float> padded(const std::vector<float> &audio, int silenceBefore, int silenceAfter) {
  std::vector<float> out(silenceBefore, 0.0f);
  out.insert(out.end(), audio.begin(), audio.end());
  out.insert(out.end(), silenceAfter, 0.0f);
  return out;
}

}  // namespace zoravel_test
