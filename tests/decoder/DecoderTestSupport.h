// Shared pieces of the receiver tests: building a transmitter and a receiver of a plan, laying
// audio out with silence around it, and feeding it in blocks while recording every event.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "decoder/Decoder.h"
#include "encoder/MultiToneEncoder.h"
#include "plan/CustomPlan.h"
#include "plan/SymbolList.h"
#include "plan/TonePlan.h"

namespace ZORAVEL {
namespace testing_support {

// Analysis length the interface gives a rate.
int32_t fftSizeFor(float sampleRate);

// custom is read by the custom plan only.
std::unique_ptr<MultiToneEncoder> makeEncoder(PlanKind kind, float sampleRate,
                                              const CustomPlan &custom = CustomPlan{});
// kind names the single-plan receiver; allPlans gives the all-plan receiver instead.
std::unique_ptr<Decoder> makeDecoder(PlanKind kind, float sampleRate, bool allPlans = false,
                                     const CustomPlan &custom = CustomPlan{});

// The 20 symbols on air for a nine-character text: markers, characters, checksum, parity, worked
// out with the codec (independent of the transmitter's framing).
SymbolList frameOf(const std::string &text);

// The transmitter's samples of a frame (or a text).
std::vector<float> frameAudio(MultiToneEncoder &encoder, const SymbolList &frame);
std::vector<float> textAudio(MultiToneEncoder &encoder, const std::string &text);

// silenceBefore zeros, then audio, then silenceAfter zeros.
std::vector<float> withSilence(const std::vector<float> &audio, size_t silenceBefore,
                               size_t silenceAfter);

// Feeds audio in blocks of blockSize (0: all in one call); after each block, calls with count 0
// until the decoder reports -1. Returns every event other than -1, in order; onComplete runs
// right after each -3.
std::vector<int32_t> feed(Decoder &decoder, const std::vector<float> &audio, size_t blockSize,
                          const std::function<void()> &onComplete = {});

// The events one clean message gives: -2, the 18 symbols after the markers, -3.
std::vector<int32_t> messageEvents(const SymbolList &frame);

std::string describe(const std::vector<int32_t> &events);

}  // namespace testing_support
}  // namespace ZORAVEL
