// read_line over a 10 MB list file through TextFiles and the POSIX file
// system, as a scan pass reads it: end_of_file, then read_line, per line;
// and the same with each line recognized and its name looked up, the work of
// a scan pass without the console and the output.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "list_lines.h"
#include "scan/entry_recognition.h"
#include "scan/name_index.h"
#include "textio/files/posix_file_system.h"
#include "textio/files/text_files.h"

namespace novrak {
namespace {

constexpr std::size_t kFileBytes = 10 * 1000 * 1000;
constexpr std::string_view kFileName = "BLOCK.LST";

// A temporary directory holding one list file of kFileBytes bytes with CR LF
// line ends; removed at exit.
class ListFile {
 public:
  ListFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "novrak-bench.XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    std::ofstream out(directory_ / kFileName, std::ios::binary);
    const auto lines = bench::make_list_lines(20000, 11);
    std::size_t written = 0;
    for (std::size_t i = 0; written < kFileBytes; i = (i + 1) % lines.size()) {
      out << lines[i] << "\r\n";
      written += lines[i].size() + 2;
      ++line_count_;
    }
    bytes_ = written;
  }
  ~ListFile() { std::filesystem::remove_all(directory_); }

  std::string directory() const { return directory_.string(); }
  std::size_t bytes() const { return bytes_; }
  std::size_t line_count() const { return line_count_; }

 private:
  std::filesystem::path directory_;
  std::size_t bytes_ = 0;
  std::size_t line_count_ = 0;
};

const ListFile& list_file() {
  static const ListFile file;
  return file;
}

void BM_ReadLine(benchmark::State& state) {
  const ListFile& file = list_file();
  PosixFileSystem file_system(file.directory());
  TextFiles files(file_system);
  std::size_t line_bytes = 0;
  for (auto _ : state) {
    TextReader& list = files.open_input(kFileName);
    while (!list.end_of_file()) line_bytes += list.read_line().size();
    list.close();
  }
  benchmark::DoNotOptimize(line_bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * file.line_count()));
}
BENCHMARK(BM_ReadLine)->Unit(benchmark::kMillisecond);

void BM_ReadAndRecognize(benchmark::State& state) {
  const ListFile& file = list_file();
  PosixFileSystem file_system(file.directory());
  TextFiles files(file_system);
  std::size_t new_names = 0;
  for (auto _ : state) {
    NameIndex index;
    TextReader& list = files.open_input(kFileName);
    while (!list.end_of_file()) {
      NameKey key;
      if (!recognize_entry_copied(list.read_line(), 1, NameCase::kUpperOnly, key)) continue;
      if (index.find_key(key)) continue;
      index.add_key(key);
      ++new_names;
    }
    list.close();
  }
  benchmark::DoNotOptimize(new_names);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * file.line_count()));
}
BENCHMARK(BM_ReadAndRecognize)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace novrak
