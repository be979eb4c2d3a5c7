/*
 * Keeps the armed trap in one variable, where arming replaces the previous trap without stacking
 * it, and maps each trap to its handler's step label.
 */
#include "failure/trap.h"

namespace novrak {
namespace {

Trap g_armed = Trap::kNone;

}  // namespace

void arm_trap(Trap trap) { g_armed = trap; }

void disarm_trap() { g_armed = Trap::kNone; }

Trap armed_trap() { return g_armed; }

StepLabel handler_label(Trap trap) {
  switch (trap) {
    case Trap::kConfiguration:
      return step::kConfigurationHandler;
    case Trap::kMaster:
      return step::kMasterHandler;
    case Trap::kScan:
      return step::kScanHandler;
    case Trap::kNotFound:
      return step::kNotFoundHandler;
    case Trap::kNone:
      break;
  }
  // Reached for kNone, which has no handler.
  return step::kDriver;
}

}  // namespace novrak
