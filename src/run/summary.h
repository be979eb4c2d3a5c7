// The banner and the summary of what the run is about to do, and the
// operator's confirmation.
#pragma once

#include "run/run_settings.h"

namespace novrak {

class Console;

void show_summary(Console& console, const RunSettings& settings);

// Unless in batch mode, asks "A to abort, anything else runs"; the reply A
// (in any case, blanks around it ignored) ends the run at once.
void confirm_run(Console& console, const RunSettings& settings);

}  // namespace novrak
