#include "ModeCatalog.h"

#include <algorithm>
#include <cctype>

#include "CliError.h"
#include "zoravel.h"

namespace ZORAVEL {

const std::vector<ModeEntry> &ModeCatalog::entries() {
  static const std::vector<ModeEntry> table = {
      {"audible", ZORAVEL_MODE_AUDIBLE, kBandAudible, {kBandAudible}, "tones a person can hear"},
      {"nonaudible",
       ZORAVEL_MODE_NONAUDIBLE,
       kBandNonAudible,
       {kBandNonAudible},
       "tones above most people's hearing"},
      {"compression",
       ZORAVEL_MODE_COMPRESSION,
       kBandCompression,
       {kBandCompression},
       "tones that survive lossy audio codecs"},
      {"all",
       ZORAVEL_MODE_ALL,
       kBandNonAudible,
       {kBandAudible, kBandNonAudible, kBandCompression},
       "sends nonaudible; listens on audible, nonaudible and compression at once"},
      {"custom",
       ZORAVEL_MODE_CUSTOM,
       kBandCustom,
       {kBandCustom},
       "tones from --base-hz upward, --spacing apart"},
  };
  return table;
}

const ModeEntry &ModeCatalog::byName(const std::string &name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const ModeEntry &entry : entries()) {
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
