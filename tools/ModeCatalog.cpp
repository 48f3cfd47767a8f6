/*
 * Holds the table of modes and looks entries up by name or number. The table pairs the tool's own
 * names and summaries with band data asked from the library. Help texts and the unknown-name error
 * take their choices from the same table, so a mode added there appears in both.
 */
#include "ModeCatalog.h"

#include <algorithm>
#include <cctype>

#include "CliError.h"
#include "zoravel.h"
#include "zoravel_plan.h"

namespace ZORAVEL {

namespace {

// The bands come from the library, which sends and listens by the same table.
ModeEntry entry(const char *name, int mode, const char *summary) {
  int bands[ZORAVEL_MAX_LISTENED_BANDS];
  const int count = ZORAVEL_GetListenedBands(mode, bands);
  return {name, mode, ZORAVEL_GetSentBand(mode), std::vector<int>(bands, bands + count), summary};
}

}  // namespace

const std::vector<ModeEntry> &ModeCatalog::entries() {
  // Built on the first call and kept until the program ends, so the references that byName() and
  // byMode() return stay valid. The order here is also the order of choices() and of the info
  // listing.
  static const std::vector<ModeEntry> table = {
      entry("audible", ZORAVEL_MODE_AUDIBLE, "tones a person can hear"),
      entry("nonaudible", ZORAVEL_MODE_NONAUDIBLE, "tones above most people's hearing"),
      entry("compression", ZORAVEL_MODE_COMPRESSION, "tones that survive lossy audio codecs"),
      entry("all", ZORAVEL_MODE_ALL,
            "sends nonaudible; listens on audible, nonaudible and compression at once"),
      entry("custom", ZORAVEL_MODE_CUSTOM, "tones from --base-hz upward, --spacing apart"),
  };
  return table;
}

const ModeEntry &ModeCatalog::byName(const std::string &name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const ModeEntry &entry : entries()) {
    // Compares contents, since lower is a std::string. The whole name must match: "Audible" is
    // found, "aud" is not.
    if (lower == entry.name) return entry;
  }
  throw CliError("unknown mode '" + name + "' (choose one of " + choices() + ")");
}

const ModeEntry &ModeCatalog::byMode(int mode) {
  for (const ModeEntry &entry : entries()) {
    if (entry.mode == mode) return entry;
  }
  throw CliError("unknown mode number " + std::to_string(mode));
}

// Takes a band code, not a mode number; the two are separate numberings. The result is a string
// literal, so callers need not copy or free it.
const char *ModeCatalog::bandName(int bandCode) {
  switch (bandCode) {
    case kBandAudible:
      return "audible";
    case kBandNonAudible:
      return "nonaudible";
    case kBandCompression:
      return "compression";
    case kBandCustom:
      return "custom";
    default:
      return "unknown";
  }
}

std::string ModeCatalog::choices() {
  std::string text;
  for (const ModeEntry &entry : entries()) {
    if (!text.empty()) text += "|";
    text += entry.name;
  }
  return text;
}

}  // namespace ZORAVEL
