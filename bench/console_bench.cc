// The progress counter of a scan pass in stream mode: move_to_column and
// put_number once per line, on a console whose output is /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

#include "textio/console.h"

namespace novrak {
namespace {

// The column the counter follows after "Processing BBS list BBS07.LST".
constexpr int kProgressColumn = 31;

void BM_StreamCounter(benchmark::State& state) {
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int output = open("/dev/null", O_WRONLY | O_CLOEXEC);
  {
    const auto console = Console::open(input, output);
    std::int16_t counter = 0;
    for (auto _ : state) {
      ++counter;
      console->move_to_column(kProgressColumn);
      console->put_number(counter);
    }
    console->flush();
  }
  close(input);
  close(output);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_StreamCounter);

}  // namespace
}  // namespace novrak
