// The four traps of the run. At most one is armed at a time; a Failure that
// arises while one is armed goes to that trap's handler, which runs with the
// handler's own step label. A Failure raised by a handler is not trapped: it
// leaves the handler and ends the run with the unhandled-failure report.
#pragma once

#include "failure/failure.h"
#include "failure/out_of_memory.h"

namespace novrak {

enum class Trap { kNone, kConfiguration, kMaster, kNotFound, kScan };

void arm_trap(Trap trap);
void disarm_trap();
Trap armed_trap();

// The step label a trap's handler runs with.
StepLabel handler_label(Trap trap);

// Arms `trap`, runs `body`, disarms. A Failure from `body` (running out of
// memory among them) goes to `handler(failure)`, run with the handler's label; the trap stays armed
// while the handler runs and is disarmed when the handler returns. The step
// label in force before the call is put back afterwards.
template <typename Body, typename Handler>
void run_trapped(Trap trap, Body&& body, Handler&& handler) {
  const StepLabel label = current_step_label();
  arm_trap(trap);
  try {
    out_of_memory_as_failure(body);
  } catch (const Failure& failure) {
    set_step_label(handler_label(trap));
    handler(failure);
  }
  disarm_trap();
  set_step_label(label);
}

}  // namespace novrak
