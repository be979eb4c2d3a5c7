// Each block pass the processor can run, over 128 KiB of list lines in
// memory (start column 1 and 3): the whole of a block's first look at its
// bytes, its line starts and candidates listed.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "list_lines.h"
#include "scan/entry_recognition.h"
#include "textio/files/block_pass.h"
#include "textio/files/line_reader.h"

namespace novrak {
namespace {

// A reader's block of list lines, cut after its last line end, with the
// slack a pass may look at.
struct Block {
  explicit Block(int start_column) {
    const auto lines = bench::make_list_lines(4096, 5, start_column);
    for (std::size_t i = 0; bytes.size() < LineReader::kReadSize; i = (i + 1) % lines.size()) {
      bytes += lines[i] + "\r\n";
    }
    bytes.resize(bytes.rfind('\n') + 1);
    size = bytes.size();
    bytes.append(kPassSlack, '\n');
  }
  std::string bytes;
  std::size_t size = 0;
};

void BM_BlockPass(benchmark::State& state) {
  const auto passes = usable_block_passes();
  if (static_cast<std::size_t>(state.range(0)) >= passes.size()) {
    state.SkipWithError("no such pass on this processor");
    return;
  }
  const NamedBlockPass pass = passes[static_cast<std::size_t>(state.range(0))];
  const int start_column = static_cast<int>(state.range(1));
  state.SetLabel(pass.name);
  const Block block(start_column);
  std::array<bool, 256> may_start{};
  for (std::size_t c = 0; c < may_start.size(); ++c) {
    may_start[c] = !entry_bytes::kNeverFirst[0][c];
  }
  const CandidateRule rule(may_start, start_column);
  std::vector<std::uint32_t> starts(kCandidateRoom);
  std::vector<LineStarts> line_starts(line_start_records(block.size));
  std::size_t lines = 0;
  for (auto _ : state) {
    for (std::size_t from = 0; from < block.size;) {
      const PassedLines passed =
          pass.pass(block.bytes.data(), from, block.size, rule, starts.data(), line_starts.data());
      lines += passed.lines;
      from = passed.end;
    }
    benchmark::DoNotOptimize(starts.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size));
  state.SetItemsProcessed(static_cast<std::int64_t>(lines));
}
BENCHMARK(BM_BlockPass)->ArgsProduct({{0, 1, 2, 3, 4}, {1, 3}});

}  // namespace
}  // namespace novrak
