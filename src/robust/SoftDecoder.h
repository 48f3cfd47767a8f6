// Turns the soft metrics of the 18 slots after the markers into a message: hard decisions with
// their reliabilities, then generalised minimum-distance decoding (the hard word, then the word
// with its 1, 2, ... 8 least reliable symbols erased). Of the codewords found whose checksum
// holds, the one the slot energies favour most is kept.
#pragma once

#include <array>
#include <cstdint>

#include "robust/ErasureDecoder.h"

namespace ZORAVEL {

constexpr int32_t robustDataSlots = 18;  // frame positions 2 to 19

// Normalised energy of each tone in each slot: energy / noise level, 1 on average in noise.
using SlotEnergies = std::array<std::array<float, 9>, robustDataSlots>;
// The same for the two marker slots before them.
using MarkerEnergies = std::array<std::array<float, 9>, 2>;

struct SoftResult {
  bool found = false;                                      // a codeword whose checksum holds
  std::array<int32_t, ErasureDecoder::wordLength> word{};  // decided frame (hard word if none)
  int32_t corrected = 0;      // slots where the codeword differs from the hard decision
  int32_t erased = 0;         // erasures of the decoding that gave it
  float codewordScore = 0;    // sum over slots of the pair metric of the codeword's symbols
  float hardScore = 0;        // the same for the hard decisions (the largest possible)
  float toneLevel = 0;        // mean normalised energy of the codeword's tones
  float weakerToneLevel = 0;  // mean over slots of the weaker of the codeword's two tones
  float weakestMargin = 0;    // least (codeword pair metric - best other pair metric) over slots
};

class SoftDecoder {
 public:
  SoftResult decode(const SlotEnergies &energies) const;

  // Pair metric of symbol s in a slot: the sum of its two tones' normalised energies.
  static float pairMetric(const std::array<float, 9> &slot, int32_t symbol);
  // Marker slots where another of the nine tones is as loud as the marker tone or louder.
  static int32_t markersOverruled(const MarkerEnergies &markers);
  // The figures of a given frame (markers, text, checksum, parity) against the slot energies, as
  // decode() reports them for its own codeword; found tells whether its checksum holds.
  SoftResult evaluate(const SlotEnergies &energies,
                      const std::array<int32_t, ErasureDecoder::wordLength> &word) const;
  // Fills in the parity of word from its 12 data symbols; false when they cannot be encoded.
  bool completeWord(std::array<int32_t, ErasureDecoder::wordLength> &word) const;

 private:
  static constexpr int32_t wordLength = ErasureDecoder::wordLength;
  static void figures(const SlotEnergies &energies, const std::array<int32_t, wordLength> &hard,
                      SoftResult &result);
  ErasureDecoder erasure_;
};

}  // namespace ZORAVEL
