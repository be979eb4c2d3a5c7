// The four traps of the run. A trap covers one stretch of the run, given as
// one call with its body and its handler: a Failure that arises in the body
// goes to the handler, which runs with the handler's own step label. A
// Failure raised by a handler is not trapped: it leaves the handler and ends
// the run with the unhandled-failure report. Stretches never nest, so at
// most one trap is armed at a time.
#pragma once

#include "failure/failure.h"
#include "failure/out_of_memory.h"

namespace novrak {

enum class Trap { kConfiguration, kMaster, kNotFound, kScan };

// The step label a trap's handler runs with.
StepLabel handler_label(Trap trap);

// Runs `body` under `trap`. A Failure from `body` (running out of memory
// among them) goes to `handler(failure)`, run with the handler's label. The
// step label in force before the call is put back when it returns.
template <typename Body, typename Handler>
void run_trapped(Trap trap, Body&& body, Handler&& handler) {
  const StepLabel label = current_step_label();
  try {
    out_of_memory_as_failure(body);
  } catch (const Failure& failure) {
    set_step_label(handler_label(trap));
    handler(failure);
  }
  set_step_label(label);
}

}  // namespace novrak
