/*
 * Builds the format list from what libsndfile reports at run time, and adds a fixed list for pipes
 * and a conversion hint.
 */
#include "SoundFormats.h"

#include <sndfile.h>

#include <set>

namespace ZORAVEL {

std::string SoundFormats::readable() {
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
  std::set<std::string> names;  // WAV comes in three flavours of one name
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO format{};
    // The field carries the index in; libsndfile replaces it with the format's code.
    format.format = i;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &format, sizeof format) != 0) continue;
    std::string name = format.name != nullptr ? format.name : "";
    // A name without a space survives whole, because find then returns npos.
    name = name.substr(0, name.find(' '));  // "FLAC (Free Lossless Audio Codec)" -> "FLAC"
    // These comparisons expect the shortened name, so they follow the cut.
    if (name == "MPEG-1/2") name = "MP3";
    if (name == "OGG") name = "Ogg (Vorbis, Opus)";
    if (!name.empty()) names.insert(name);
  }
  std::string list;
  for (const std::string &name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

std::string SoundFormats::readableFromPipe() {
  return "WAV, FLAC, Ogg (Vorbis, Opus), MP3, AIFF, AU, W64";
}

std::string SoundFormats::conversionHint(const std::string &path) {
  const std::string input = path == kStandardStream ? "-" : "'" + path + "'";
  return "convert it first, e.g. ffmpeg -i " + input + " -f wav - | zoravel receive -";
}

}  // namespace ZORAVEL
