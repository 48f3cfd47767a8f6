// Headerless audio, as arecord and parec write it: the sample encoding, the rate and the channel
// count that a raw stream cannot tell by itself. Samples are little-endian and interleaved.
#ifndef ZORAVEL_TOOLS_RAWFORMAT_H
#define ZORAVEL_TOOLS_RAWFORMAT_H

#include <string>
#include <vector>

namespace ZORAVEL {

struct RawFormat {
  std::string encoding;  // "f32" (32-bit float) or "s16" (16-bit signed); empty: not raw
  int rate = 0;          // Hz
  int channels = 1;

  static const std::vector<std::string> &encodings();

  bool enabled() const { return !encoding.empty(); }
  // The libsndfile format of such a stream (SF_FORMAT_RAW with the encoding, little-endian).
  int sndfileFormat() const;
  // Throws CliError when a raw stream is asked for without its rate, or raw settings without raw.
  void check() const;
};

}  // namespace ZORAVEL

#endif
