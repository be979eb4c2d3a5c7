// For tests: the number of the failure an action raises, 0 when it raises
// none.
#pragma once

#include "failure/failure.h"

namespace novrak {

template <typename Action>
int failure_number(Action&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number();
  }
  return 0;
}

}  // namespace novrak
