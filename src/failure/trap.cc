/*
 * Maps each trap to the label its handler runs with; a value outside the enum gets the driver's
 * label.
 */
#include "failure/trap.h"

namespace novrak {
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
  }
  return step::kDriver;
}

}  // namespace novrak
