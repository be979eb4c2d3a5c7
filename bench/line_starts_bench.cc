// Each line-start kernel the processor can run, over 128 KiB of list lines
// in memory: where every line starts, with the NUL and Ctrl-Z test.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "list_lines.h"
#include "textio/files/line_reader.h"
#include "textio/files/line_starts.h"

namespace novrak {
namespace {

// A reader's block of list lines.
std::string block_of_lines() {
  const auto lines = bench::make_list_lines(4096, 5, 1);
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < LineReader::kReadSize; i = (i + 1) % lines.size()) {
    bytes += lines[i] + "\r\n";
  }
  return bytes;
}

void BM_LineStarts(benchmark::State& state) {
  const auto kernels = usable_line_start_kernels();
  if (static_cast<std::size_t>(state.range(0)) >= kernels.size()) {
    state.SkipWithError("no such kernel on this processor");
    return;
  }
  const NamedLineStartKernel kernel = kernels[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(kernel.name);
  const std::string bytes = block_of_lines();
  std::vector<std::uint32_t> starts(bytes.size() + 4);
  std::size_t lines = 0;
  for (auto _ : state) {
    lines += kernel.kernel(bytes.data(), bytes.size(), starts.data()).count;
    benchmark::DoNotOptimize(starts.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(lines));
}
BENCHMARK(BM_LineStarts)->DenseRange(0, 1);

}  // namespace
}  // namespace novrak
