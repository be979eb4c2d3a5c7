#include "failure/out_of_memory.h"

#include <cstddef>
#include <cstdlib>

namespace novrak {
namespace {

// Enough for the failure, the strings and buffers of a message and the report.
constexpr std::size_t kReserveSize = 64 * 1024;

void* g_reserve = nullptr;

}  // namespace

bool keep_memory_reserve() {
  if (g_reserve == nullptr) g_reserve = std::malloc(kReserveSize);
  return g_reserve != nullptr;
}

void raise_out_of_memory() {
  std::free(g_reserve);
  g_reserve = nullptr;
  raise_failure(FailureCode::kOutOfMemory);
}

}  // namespace novrak
