/*
 * Decides a frame from tone energies and measures how well the energies support it. decode() makes
 * a hard word, lets the erasure decoder try it with growing erasures and keeps the best candidate,
 * while evaluate() takes a frame the caller already has. Both end in figures(), so their results
 * can be compared. completeWord() turns 12 data symbols into the full frame that evaluate() needs.
 */
#include "robust/SoftDecoder.h"

#include <algorithm>

#include "encoder/MessageFrame.h"
#include "plan/Alphabet.h"

namespace ZORAVEL {

float SoftDecoder::pairMetric(const std::array<float, 9> &slot, int32_t symbol) {
  const TonePair pair = symbolToTonePair(symbol);
  return slot[pair.low] + slot[pair.high];
}

int32_t SoftDecoder::markersOverruled(const MarkerEnergies &markers) {
  // A marker slot carries one tone alone, the lower of its symbol's pair.
  int32_t overruled = 0;
  for (int32_t j = 0; j < 2; ++j) {
    const std::array<float, 9> &slot = markers[j];
    const int32_t tone = symbolToTonePair(startMarkers[j]).low;
    for (int32_t k = 0; k < 9; ++k) {
      // A tie counts against the marker, and the break counts a slot once however many tones beat
      // it.
      if (k != tone && slot[k] >= slot[tone]) {
        ++overruled;
        break;
      }
    }
  }
  return overruled;
}

SoftResult SoftDecoder::decode(const SlotEnergies &energies) const {
  constexpr int32_t n = ErasureDecoder::wordLength;
  std::array<int32_t, n> hard{};
  std::array<float, robustDataSlots> reliability{};
  hard[0] = startMarkers[0];
  hard[1] = startMarkers[1];
  SoftResult result;
  for (int32_t j = 0; j < robustDataSlots; ++j) {
    float best = -1.0f, second = -1.0f;
    int32_t bestSymbol = 0;
    for (int32_t s = 0; s < symbolCount; ++s) {
      const float m = pairMetric(energies[j], s);
      // The old best moves down to second, so metrics 3, 5, 4 end as best 5 and second 4, a
      // reliability of 1.
      if (m > best) {
        second = best;
        best = m;
        bestSymbol = s;
      } else if (m > second) {
        second = m;
      }
    }
    hard[j + 2] = bestSymbol;
    reliability[j] = best - second;
    result.hardScore += best;
  }

  // Word indices of the data slots, least reliable first.
  std::array<int32_t, robustDataSlots> order{};
  for (int32_t j = 0; j < robustDataSlots; ++j) order[j] = j + 2;
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return reliability[a - 2] < reliability[b - 2]; });

  result.word = hard;
  std::array<int32_t, n> candidate{};
  for (int32_t f = 0; f <= ErasureDecoder::parityCount; ++f) {
    // The first f entries of order are erased. It lists data slots only, so the markers are never
    // given up as erasures.
    if (erasure_.decode(hard.data(), order.data(), f, candidate.data()) < 0) continue;
    // The markers went in as known symbols, so a codeword that alters them belongs to another
    // frame.
    if (candidate[0] != startMarkers[0] || candidate[1] != startMarkers[1]) continue;
    int32_t sum = 0;
    for (int32_t i = 2; i <= 10; ++i) sum += candidate[i];
    if (sum % symbolCount != candidate[11]) continue;
    float score = 0.0f;
    for (int32_t j = 0; j < robustDataSlots; ++j)
      score += pairMetric(energies[j], candidate[j + 2]);
    // Equal scores keep the earlier find, so a codeword reached again with more erasures leaves
    // erased at its smallest count.
    if (result.found && score <= result.codewordScore) continue;
    result.found = true;
    result.word = candidate;
    result.codewordScore = score;
    result.erased = f;
  }
  // The word is still the hard one here, so corrected comes out 0 and the scores agree; these
  // figures mean little unless found is checked.
  if (!result.found) {
    result.codewordScore = result.hardScore;
  }

  figures(energies, hard, result);
  return result;
}

void SoftDecoder::figures(const SlotEnergies &energies, const std::array<int32_t, wordLength> &hard,
                          SoftResult &result) {
  float level = 0.0f;
  result.corrected = 0;
  result.weakerToneLevel = 0.0f;
  result.weakestMargin = 1e30f;
  for (int32_t j = 0; j < robustDataSlots; ++j) {
    const int32_t symbol = result.word[j + 2];
    const TonePair pair = symbolToTonePair(symbol);
    level += energies[j][pair.low] + energies[j][pair.high];
    result.weakerToneLevel += std::min(energies[j][pair.low], energies[j][pair.high]);
    result.corrected += symbol != hard[j + 2];
    const float own = pairMetric(energies[j], symbol);
    float other = -1.0f;
    for (int32_t s = 0; s < symbolCount; ++s)
      if (s != symbol) other = std::max(other, pairMetric(energies[j], s));
    // Negative where another symbol outscores the word's own: 4.0 against 6.5 gives -2.5.
    result.weakestMargin = std::min(result.weakestMargin, own - other);
  }
  // Two tones per slot were summed here, but only one per slot for the weaker level.
  result.toneLevel = level / (2.0f * robustDataSlots);
  result.weakerToneLevel /= robustDataSlots;
}

SoftResult SoftDecoder::evaluate(const SlotEnergies &energies,
                                 const std::array<int32_t, wordLength> &word) const {
  SoftResult result;
  // Starting from word keeps the marker positions filled; the loop replaces the data slots only.
  std::array<int32_t, wordLength> hard = word;
  for (int32_t j = 0; j < robustDataSlots; ++j) {
    float best = -1.0f;
    for (int32_t s = 0; s < symbolCount; ++s) {
      const float m = pairMetric(energies[j], s);
      if (m > best) {
        best = m;
        hard[j + 2] = s;
      }
    }
    result.hardScore += best;
    result.codewordScore += pairMetric(energies[j], word[j + 2]);
  }
  int32_t sum = 0;
  for (int32_t i = 2; i <= 10; ++i) sum += word[i];
  // Parity is not checked here, so found can be true for a word that is no codeword.
  result.found =
      word[0] == startMarkers[0] && word[1] == startMarkers[1] && sum % symbolCount == word[11];
  result.word = word;
  figures(energies, hard, result);
  return result;
}

bool SoftDecoder::completeWord(std::array<int32_t, wordLength> &word) const {
  // The parity follows from the data: the eight parity symbols erased, nothing else wrong.
  std::array<int32_t, ErasureDecoder::parityCount> parity{};
  for (int32_t j = 0; j < ErasureDecoder::parityCount; ++j)
    parity[j] = ErasureDecoder::dataLength + j;
  std::array<int32_t, wordLength> out{};
  // Old parity is overwritten in the caller's array, and stays zeroed when this returns false.
  for (int32_t j = ErasureDecoder::dataLength; j < wordLength; ++j) word[j] = 0;
  if (erasure_.decode(word.data(), parity.data(), ErasureDecoder::parityCount, out.data()) < 0)
    return false;
  // A result that changed any data symbol would encode a different message, so it is refused.
  for (int32_t i = 0; i < ErasureDecoder::dataLength; ++i)
    if (out[i] != word[i]) return false;
  word = out;
  return true;
}

}  // namespace ZORAVEL
