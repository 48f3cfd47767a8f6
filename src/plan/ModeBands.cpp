/*
 * Finds the plans of a mode by comparing its number with each table entry; the pointer returned
 * refers to static data and must not be freed.
 */
#include "plan/ModeBands.h"

#include "zoravel.h"

namespace ZORAVEL {

namespace {

// Places in the list beyond listenedCount hold a zero PlanKind, so readers must stop at the count.
const ModeBands kModes[] = {
    {ZORAVEL_MODE_AUDIBLE, PlanKind::Audible, 1, {PlanKind::Audible}},
    {ZORAVEL_MODE_NONAUDIBLE, PlanKind::NonAudible, 1, {PlanKind::NonAudible}},
    {ZORAVEL_MODE_COMPRESSION, PlanKind::Compression, 1, {PlanKind::Compression}},
    {ZORAVEL_MODE_ALL,
     PlanKind::NonAudible,
     3,
     {PlanKind::Audible, PlanKind::NonAudible, PlanKind::Compression}},
    {ZORAVEL_MODE_CUSTOM, PlanKind::Custom, 1, {PlanKind::Custom}},
};

}  // namespace

const ModeBands *findModeBands(int mode) {
  for (const ModeBands &entry : kModes) {
    if (entry.mode == mode) return &entry;
  }
  return nullptr;
}

}  // namespace ZORAVEL
