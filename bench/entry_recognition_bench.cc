// recognize_entry over a realistic mix of list lines, and over each kind of
// line alone.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "list_lines.h"
#include "scan/entry_recognition.h"

namespace novrak {
namespace {

// Both benchmarks build their lines before timing starts and pass them to run_over, where one
// iteration recognizes all kLineCount lines, so time per iteration covers the whole set and items
// per second gives the rate per line.
constexpr std::size_t kLineCount = 4096;

// The lines lie one after the other in one buffer, as in a reader's block,
// with the bytes recognition may read after the last one.
void run_over(benchmark::State& state, const std::vector<std::string>& lines,
              std::int16_t start_column) {
  std::string buffer;
  for (const auto& line : lines) buffer += line + "\r\n";
  buffer.append(kEntryReach, '\0');
  std::vector<std::string_view> views;
  std::size_t at = 0;
  for (const auto& line : lines) {
    views.push_back(std::string_view(buffer).substr(at, line.size()));
    at += line.size() + 2;
  }
  std::size_t bytes = 0;
  for (const auto& line : lines) bytes += line.size();
  std::size_t accepted = 0;
  for (auto _ : state) {
    for (const std::string_view line : views) {
      NameKey key;
      accepted += recognize_entry(line, start_column, NameCase::kUpperOnly, key);
      benchmark::DoNotOptimize(key);
    }
  }
  benchmark::DoNotOptimize(accepted);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_RecognizeEntryMix(benchmark::State& state) {
  const int start_column = static_cast<int>(state.range(0));
  // The fixed seed repeats the same lines in every run. Start column 3 puts two blanks before each
  // non-empty line, and recognition then starts past them.
  run_over(state, bench::make_list_lines(kLineCount, 7, start_column),
           static_cast<std::int16_t>(start_column));
}
BENCHMARK(BM_RecognizeEntryMix)->Arg(1)->Arg(3);

// One kind of line repeated: where the time per line goes by kind.
void BM_RecognizeEntryKind(benchmark::State& state) {
  static const std::vector<std::string_view> kKinds = {
      "EDITOR.EXE      12345  01-02-93  A text editor with macros",
      "FOO      ZIP      987   1-01-90  Foo archive for DOS",
      "                                   continued description of the file",
      "| continued description of the file",
      "This is a description line in mixed case",
      "",
      "------------------------------------------------------------",
  };
  const std::string line(kKinds[static_cast<std::size_t>(state.range(0))]);
  state.SetLabel(line.empty() ? "(empty)" : line.substr(0, 20));
  run_over(state, std::vector<std::string>(kLineCount, line), 1);
}
// Both ends are included, so 0 to 6 covers the seven kinds; a new kind needs a higher end, and an
// end past the list would index outside it.
BENCHMARK(BM_RecognizeEntryKind)->DenseRange(0, 6);

}  // namespace
}  // namespace novrak
