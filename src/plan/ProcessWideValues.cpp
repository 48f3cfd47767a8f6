#include "plan/ProcessWideValues.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace ZORAVEL {

namespace {

// The custom plan's two values as one 64-bit word: the base's bits above, the spacing below.
uint64_t bitsOf(const CustomPlan &plan) {
  uint32_t base;
  std::memcpy(&base, &plan.customBaseFrequency, sizeof base);
  return (uint64_t{base} << 32) | static_cast<uint32_t>(plan.customSpacing);
}

CustomPlan planOf(uint64_t bits) {
  CustomPlan plan;
  const auto base = static_cast<uint32_t>(bits >> 32);
  std::memcpy(&plan.customBaseFrequency, &base, sizeof base);
  plan.customSpacing = static_cast<int32_t>(static_cast<uint32_t>(bits));
  return plan;
}

// Held as its bits XOR those of the load values, so that the zero every static atomic starts
// with means the load values: there is no initialiser to run, and so no order in which another
// translation unit's static initialiser could see it unset. An integer word rather than the
// struct itself, because compilers inline every atomic operation on it without a library call.
std::atomic<uint64_t> customPlanBits{0};
std::atomic<float> synthVolume{0.0f};

static_assert(std::atomic<uint64_t>::is_always_lock_free, "the custom plan needs no lock");
static_assert(std::atomic<float>::is_always_lock_free, "the melody gain needs no lock");

}  // namespace

// Relaxed order: each value stands alone and orders nothing else.
CustomPlan sharedCustomPlan() {
  return planOf(customPlanBits.load(std::memory_order_relaxed) ^ bitsOf(CustomPlan{}));
}

void setSharedCustomPlan(const CustomPlan &plan) {
  customPlanBits.store(bitsOf(plan) ^ bitsOf(CustomPlan{}), std::memory_order_relaxed);
}

float sharedSynthVolume() { return synthVolume.load(std::memory_order_relaxed); }

void setSharedSynthVolume(float value) { synthVolume.store(value, std::memory_order_relaxed); }

}  // namespace ZORAVEL
