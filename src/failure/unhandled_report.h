// The report for a failure that no trap takes: written straight to standard
// output, outside the console layer.
#pragma once

#include <string>

#include "failure/failure.h"

namespace novrak {

// CR LF, the failure's text, " in line <label> of module NOVRAK   at address
// SSSS:OOOO", CR LF.
std::string unhandled_report(const Failure& failure);

}  // namespace novrak
