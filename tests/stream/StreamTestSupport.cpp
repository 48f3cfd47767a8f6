/*
 * Turns text into samples through the library's C interface, and turns what a receiving stream
 * reports into plain values that tests can compare. Audio is built up in one vector, optionally
 * with gaps and noise, then fed to a stream block by block. Each fetched message becomes a Record,
 * in the order the stream gave it.
 */
#include "StreamTestSupport.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "zoravel.h"

namespace zoravel_test {

// Returns an empty vector if configuring or encoding fails, with the handle destroyed either way.
std::vector<float> messageAudio(int mode, float sampleRate, const std::string &text) {
  void *h = ZORAVEL_Create();
  std::vector<float> audio, block(4096);
  // The 4096 matches the length of block, which the fetch below fills without being told its size.
  if (ZORAVEL_Configure(mode, sampleRate, 4096, h) == 0 &&
      ZORAVEL_EncodeDataToAudioBuffer(text.data(), static_cast<int32_t>(text.size()), 0, nullptr, 0,
                                      h) > 0) {
    int n;
    while ((n = ZORAVEL_GetEncodedAudioBuffer(block.data(), h)) > 0)
      audio.insert(audio.end(), block.begin(), block.begin() + n);
  }
  ZORAVEL_Destroy(h);
  return audio;
}

namespace {
// NaN is unequal to itself, so plain == would make two identical records differ. There is no
// tolerance otherwise.
bool same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }
}  // namespace

bool Record::operator==(const Record &o) const {
  return text == o.text && result == o.result && receiver == o.receiver &&
         checksumValid == o.checksumValid && strictValid == o.strictValid &&
         corrected == o.corrected && codedSymbols == o.codedSymbols &&
         same(confidence, o.confidence) && same(unchangedShare, o.unchangedShare) &&
         same(level, o.level) && same(margin, o.margin) && same(speed, o.speed) && band == o.band &&
         source == o.source && startSample == o.startSample;
}

std::vector<Record> fetchAll(void *stream) {
  std::vector<Record> records;
  char text[10];
  int result;
  // Only 0 ends the loop: a negative result is a message too, and stopping there would leave later
  // ones waiting.
  while ((result = ZORAVEL_StreamGetMessage(text, stream)) != 0) {
    Record r;
    r.text = text;
    r.result = result;
    // The getters take no message index, so they must be read before the next fetch.
    r.receiver = ZORAVEL_StreamGetReceiver(stream);
    r.checksumValid = ZORAVEL_StreamGetChecksumValid(stream);
    r.strictValid = ZORAVEL_StreamGetStrictValid(stream);
    r.corrected = ZORAVEL_StreamGetCorrected(stream);
    r.codedSymbols = ZORAVEL_StreamGetCodedSymbols(stream);
    r.confidence = ZORAVEL_StreamGetConfidence(stream);
    r.unchangedShare = ZORAVEL_StreamGetUnchangedShare(stream);
    r.level = ZORAVEL_StreamGetLevel(stream);
    r.margin = ZORAVEL_StreamGetMargin(stream);
    r.speed = ZORAVEL_StreamGetSpeed(stream);
    r.band = ZORAVEL_StreamGetBand(stream);
    r.source = ZORAVEL_StreamGetSource(stream);
    r.startSample = ZORAVEL_StreamGetStartSample(stream);
    records.push_back(r);
  }
  return records;
}

std::vector<Record> receiveAll(void *stream, const std::vector<float> &audio, size_t blockSize) {
  std::vector<Record> records;
  // A step of 0 would never advance the loop.
  if (blockSize == 0) blockSize = std::max<size_t>(audio.size(), 1);
  for (size_t at = 0; at < audio.size(); at += blockSize) {
    // The last block may be shorter: 10000 samples in blocks of 4096 go in as 4096, 4096 and 1808.
    const size_t n = std::min(blockSize, audio.size() - at);
    ZORAVEL_StreamFeed(audio.data() + at, static_cast<int>(n), stream);
    const std::vector<Record> got = fetchAll(stream);
    records.insert(records.end(), got.begin(), got.end());
  }
  ZORAVEL_StreamFinish(stream);
  const std::vector<Record> rest = fetchAll(stream);
  records.insert(records.end(), rest.begin(), rest.end());
  return records;
}

// The two vectors must be distinct, as a vector cannot insert its own range.
void append(std::vector<float> &audio, const std::vector<float> &what, size_t gap) {
  audio.insert(audio.end(), gap, 0.0f);
  audio.insert(audio.end(), what.begin(), what.end());
}

// Sigma must be positive; sums are not clipped.
void addNoise(std::vector<float> &audio, float sigma, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> gauss(0.0f, sigma);
  for (float &v : audio) v += gauss(rng);
}

}  // namespace zoravel_test
