// Running out of memory is failure 7 (Out of memory), which travels like every
// other Failure. A small reserve, set aside at start and given back when
// memory runs out, leaves room for the failure itself (raising it takes
// memory), the trap's message and the report.
#pragma once

#include <new>

#include "failure/failure.h"

namespace novrak {

// Sets the reserve aside with plain malloc, so that not getting it throws
// nothing. Returns false when the memory is not there: then no failure can be
// raised safely, and the run must end at once without needing memory.
bool keep_memory_reserve();

// Gives the reserve back and raises failure 7 with the current step label.
[[noreturn]] void raise_out_of_memory();

// Returns what `body` returns; when it runs out of memory (std::bad_alloc),
// raises failure 7 instead.
template <typename Body>
decltype(auto) out_of_memory_as_failure(Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    raise_out_of_memory();
  }
}

}  // namespace novrak
