#include "failure/out_of_memory.h"

#include <cstddef>
#include <memory>

namespace novrak {
namespace {

// Enough for the strings and buffers of a message and the report.
constexpr std::size_t kReserveSize = 64 * 1024;

std::unique_ptr<char[]> g_reserve;

}  // namespace

void keep_memory_reserve() {
  if (!g_reserve) g_reserve.reset(new (std::nothrow) char[kReserveSize]);
}

void raise_out_of_memory() {
  g_reserve.reset();
  raise_failure(FailureCode::kOutOfMemory);
}

}  // namespace novrak
