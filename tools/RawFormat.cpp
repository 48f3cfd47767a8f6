/*
 * Maps the raw audio settings to a libsndfile format and rejects combinations that do not fit
 * together.
 */
#include "RawFormat.h"

#include <sndfile.h>

#include "CliError.h"

namespace ZORAVEL {

const std::vector<std::string> &RawFormat::encodings() {
  static const std::vector<std::string> names = {"f32", "s16"};
  return names;
}

int RawFormat::sndfileFormat() const {
  const int subtype = encoding == "s16" ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT;
  return SF_FORMAT_RAW | subtype | SF_ENDIAN_LITTLE;
}

void RawFormat::check() const {
  if (enabled() && rate <= 0) {
    throw CliError("--raw needs --raw-rate: a raw stream does not say its sample rate");
  }
  // A rate of 0 and one channel are the defaults and count as not given, so only other values are
  // refused here.
  if (!enabled() && (rate != 0 || channels != 1)) {
    throw CliError("--raw-rate and --raw-channels describe raw input: give --raw f32 or s16");
  }
}

}  // namespace ZORAVEL
