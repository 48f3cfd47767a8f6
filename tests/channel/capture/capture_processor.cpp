// zoravel_capture_processor: runs a capture-side voice processor over raw audio, for the channel
// suite. Reads 32-bit float samples from standard input (mono, or interleaved microphone and
// loudspeaker reference with --reference) and writes the processed microphone signal, as mono
// 32-bit floats, to standard output: as many samples as came in (the last partial 10 ms frame is
// completed with silence and cut off again).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "SpeexPreprocessor.h"
#include "WebRtcProcessor.h"

namespace {

using ZORAVEL::FrameProcessor;

void run(FrameProcessor &processor, bool withReference) {
  const int n = processor.frameLength();
  const int channels = withReference ? 2 : 1;
  std::vector<float> interleaved(static_cast<size_t>(n) * channels);
  std::vector<float> microphone(n), reference(n, 0.0f), out(n);
  for (;;) {
    const size_t got = std::fread(interleaved.data(), sizeof(float) * channels, n, stdin);
    if (got == 0) break;
    for (int i = 0; i < n; ++i) {
      const bool present = static_cast<size_t>(i) < got;
      microphone[i] = present ? interleaved[static_cast<size_t>(i) * channels] : 0.0f;
      if (withReference) reference[i] = present ? interleaved[static_cast<size_t>(i) * 2 + 1] : 0;
    }
    processor.process(microphone.data(), reference.data(), out.data());
    if (std::fwrite(out.data(), sizeof(float), got, stdout) != got)
      throw std::runtime_error("cannot write the output");
    if (got < static_cast<size_t>(n)) break;
  }
  if (std::ferror(stdin)) throw std::runtime_error("cannot read the input");
}

}  // namespace

int main(int argc, char **argv) {
  CLI::App app{"Runs a capture-side voice processor over raw 32-bit float audio (stdin to stdout)"};
  std::string processorName = "webrtc";
  int rate = 48000;
  ZORAVEL::WebRtcProcessor::Components webrtc;
  bool withReference = false;
  app.add_option("--processor", processorName, "webrtc or speex")
      ->check(CLI::IsMember({"webrtc", "speex"}));
  app.add_option("--rate", rate, "sample rate in Hz")->check(CLI::Range(8000, 192000));
  app.add_flag("--aec", webrtc.echoCancellation, "webrtc: echo cancellation");
  app.add_flag("--ns", webrtc.noiseSuppression, "webrtc: noise suppression");
  app.add_flag("--agc", webrtc.gainControl, "webrtc: adaptive digital gain control");
  app.add_option("--echo-delay-ms", webrtc.echoDelayMs,
                 "webrtc: delay from the reference to its echo in the microphone signal")
      ->check(CLI::Range(0, 500));
  app.add_flag("--reference", withReference,
               "the input interleaves microphone and loudspeaker reference samples");
  CLI11_PARSE(app, argc, argv);
  try {
    std::unique_ptr<FrameProcessor> processor;
    if (processorName == "webrtc") {
      processor = std::make_unique<ZORAVEL::WebRtcProcessor>(rate, webrtc);
    } else {
      processor = std::make_unique<ZORAVEL::SpeexPreprocessor>(rate);
    }
    run(*processor, withReference);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "zoravel_capture_processor: %s\n", e.what());
    return 1;
  }
  return 0;
}
