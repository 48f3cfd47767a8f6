// Encodes a message with the library and streams it, repeated with gaps of silence and scaled
// to the chosen level, into one or more sinks block by block.
#ifndef ZORAVEL_TOOLS_MESSAGETRANSMITTER_H
#define ZORAVEL_TOOLS_MESSAGETRANSMITTER_H

#include <string>
#include <vector>

#include "AudioSink.h"
#include "LibraryHandle.h"

namespace ZORAVEL {

struct TransmitOptions {
  std::string text;        // nine characters of the alphabet, already checked
  int mode = 2;            // ZORAVEL_MODE_*
  int sampleRate = 44100;  // Hz
  CustomPlan custom;
  int synthMode = 0;  // 0 none, 1 random melody, 2 the notes in melody
  std::string melody;
  float volumeDb = 0.0f;        // gain applied to everything sent
  float melodyVolumeDb = 0.0f;  // gain of the random melody
  int repeat = 1;               // copies of the message
  double gapSeconds = 1.0;      // silence between copies
};

class MessageTransmitter {
 public:
  // Throws CliError when the library refuses the text.
  explicit MessageTransmitter(const TransmitOptions &options);

  // Writes every copy and gap into each sink, then finishes the sinks. Returns samples per sink.
  long long transmit(const std::vector<AudioSink *> &sinks);

  long long messageSamples() const { return messageSamples_; }
  // Every copy and gap: what transmit() writes when it is not stopped.
  long long totalSamples() const;
  long long clippedSamples() const { return clipped_; }

 private:
  long long gapSamples() const;
  void writeAll(const std::vector<AudioSink *> &sinks, const float *block, long count);

  TransmitOptions options_;
  LibraryHandle handle_;
  long long messageSamples_ = 0;
  long long clipped_ = 0;
  std::vector<float> block_;
};

}  // namespace ZORAVEL

#endif
