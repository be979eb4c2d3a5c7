// The progress counter of a scan pass in stream mode: one count per line, on
// a console whose output is /dev/null. The counts are written in runs, as a
// pass does when it ends.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

#include "textio/console/console.h"
#include "textio/console/line_counter.h"

namespace novrak {
namespace {

// The column the counter follows after "Processing BBS list BBS07.LST".
constexpr int kProgressColumn = 31;
// Lines between two writes of the collected counts.
constexpr int kLinesPerShow = 4096;

void BM_StreamCounter(benchmark::State& state) {
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int output = open("/dev/null", O_WRONLY | O_CLOEXEC);
  {
    const auto console = Console::open(input, output);
    LineCounter counter = console->line_counter(kProgressColumn);
    int lines = 0;
    for (auto _ : state) {
      counter.count_line();
      if (++lines == kLinesPerShow) {
        counter.show();
        lines = 0;
      }
    }
    counter.show();
    console->flush();
  }
  close(input);
  close(output);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_StreamCounter);

}  // namespace
}  // namespace novrak
