// Running out of memory is failure 7 (Out of memory), which travels like every
// other Failure. A small reserve, set aside at start and given back when
// memory runs out, leaves room for the trap's message or the report.
#pragma once

#include <new>

#include "failure/failure.h"

namespace novrak {

// Sets the reserve aside; without the memory for it the run goes on without.
void keep_memory_reserve();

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
