/*
 * Formats one received message as a readable line or as a JSON object. Both forms branch on
 * message.robust, because the two receivers measure different things, and both turn the band code
 * into a name and, for known codes, a frequency range. The message carries just the code, so the
 * range is worked out again from the sample rate and custom plan passed in; these must be the ones
 * used for decoding, or the printed range will not match the signal.
 */
#include "MessageReport.h"

#include <cmath>
#include <cstdio>

#include "JsonWriter.h"
#include "ModeCatalog.h"

namespace ZORAVEL {
namespace {

// Guards the calls to TonePlanTable::plan, so that an unknown code is reported by name alone. The
// test relies on kBandAudible being the lowest code and kBandCustom the highest; a new band
// outside that range would lose its frequencies.
bool knownBand(int bandCode) { return bandCode >= kBandAudible && bandCode <= kBandCustom; }

}  // namespace

std::string MessageReport::textLine(const ReceivedMessage &message, const char *source,
                                    double sampleRate, const CustomPlan &custom) {
  char band[96];
  if (knownBand(message.bandCode)) {
    const BandPlan plan = TonePlanTable::plan(message.bandCode, sampleRate, custom);
    std::snprintf(band, sizeof band, "%s %.0f-%.0f Hz", ModeCatalog::bandName(message.bandCode),
                  plan.lowHz(), plan.highHz());
  } else {
    std::snprintf(band, sizeof band, "%s", ModeCatalog::bandName(message.bandCode));
  }
  char line[400];
  // Live input has no source name, so the line then starts directly with the message text.
  const char *prefix = source != nullptr ? source : "";
  const char *separator = source != nullptr ? ": " : "";
  if (message.robust) {
    // The robust receiver measures no level; its margin is over the noise level.
    std::snprintf(line, sizeof line,
                  "%s%s%s  checksum %s  strict %s  confidence %.2f  corrected %d/%d  margin %.1f dB"
                  "  speed %.4f  band %s  start %.3f s",
                  prefix, separator, message.text.c_str(), message.checksumOk ? "ok" : "FAILED",
                  message.strictOk ? "ok" : "FAILED", message.confidence, message.corrected,
                  message.codedSymbols, message.marginDb, message.speed, band,
                  message.startSeconds);
    return line;
  }
  char level[32];
  // A level that is not finite, such as the minus infinity that a logarithm gives for zero power,
  // is shown as a word instead of "-inf".
  if (std::isfinite(message.levelDb)) {
    std::snprintf(level, sizeof level, "%.1f dB", message.levelDb);
  } else {
    std::snprintf(level, sizeof level, "silent");
  }
  std::snprintf(line, sizeof line,
                "%s%s%s  checksum %s  confidence %.2f  corrected %d/%d  level %s  margin %.1f dB  "
                "band %s  start %.3f s",
                prefix, separator, message.text.c_str(), message.checksumOk ? "ok" : "FAILED",
                message.confidence, message.corrected, message.codedSymbols, level,
                message.marginDb, band, message.startSeconds);
  return line;
}

std::string MessageReport::jsonLine(const ReceivedMessage &message, const char *source,
                                    double sampleRate, const CustomPlan &custom) {
  JsonWriter json;
  // Every object has the same keys; what a receiver does not measure is null.
  const char *none = nullptr;
  json.add("source", source)
      .add("receiver", message.robust ? "robust" : "exact")
      .add("text", message.text)
      .add("checksum_ok", message.checksumOk);
  // Written as a branch because true or false and null go through different add overloads, which a
  // single conditional expression could not select.
  if (message.robust) {
    json.add("strict_ok", message.strictOk);
  } else {
    json.add("strict_ok", none);
  }
  // JsonWriter turns a value here that is not finite into null, so no test like the one in
  // textLine is needed.
  json.add("confidence", message.confidence, 4)
      .add("corrected_share", message.correctedShare, 4)
      .add("level_db", message.levelDb, 2)
      .add("margin_db", message.marginDb, 2);
  if (message.robust) {
    json.add("speed", message.speed, 5);
  } else {
    json.add("speed", none);
  }
  json.add("band", ModeCatalog::bandName(message.bandCode));
  if (knownBand(message.bandCode)) {
    const BandPlan plan = TonePlanTable::plan(message.bandCode, sampleRate, custom);
    json.add("band_low_hz", plan.lowHz(), 1).add("band_high_hz", plan.highHz(), 1);
  } else {
    json.add("band_low_hz", none).add("band_high_hz", none);
  }
  // The cast selects the int overload; a plain double without a decimals argument would be
  // ambiguous between int and bool.
  json.add("start_s", message.startSeconds, 3)
      .add("duration_s", message.durationSeconds, 3)
      .add("sample_rate", static_cast<int>(sampleRate));
  return json.str();
}

}  // namespace ZORAVEL
