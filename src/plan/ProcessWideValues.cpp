#include "plan/ProcessWideValues.h"

#include <atomic>

namespace ZORAVEL {

namespace {

std::atomic<CustomPlan> customPlan{CustomPlan{}};
std::atomic<float> synthVolume{0.0f};

static_assert(std::atomic<CustomPlan>::is_always_lock_free, "the custom plan needs no lock");
static_assert(std::atomic<float>::is_always_lock_free, "the melody gain needs no lock");

}  // namespace

// Relaxed order: each value stands alone and orders nothing else.
CustomPlan sharedCustomPlan() { return customPlan.load(std::memory_order_relaxed); }

void setSharedCustomPlan(const CustomPlan &plan) {
  customPlan.store(plan, std::memory_order_relaxed);
}

float sharedSynthVolume() { return synthVolume.load(std::memory_order_relaxed); }

void setSharedSynthVolume(float value) { synthVolume.store(value, std::memory_order_relaxed); }

}  // namespace ZORAVEL
