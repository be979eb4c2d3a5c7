// Fuzzes the whole run in-process, in stream mode, over a small directory
// made from the input: the input's sections, split at each byte 255, are
// NOVRAK.CFG, UPLOADS.DIR, L1.LST, L2.LST, L3.LST and SUB\L1.LST (a missing
// section leaves its file out). The run is `novrak /B` on a PosixFileSystem
// rooted in a fresh directory, standard input /dev/null and standard output a
// file. Checks: no exception leaves the run; the exit status is 0, 1 or 2
// (lists skipped); the console output and every file the run wrote end with
// CR LF (or are empty);
// the run writes no more lines than its lists hold plus one header line per
// list; nothing appears outside the run's directory.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "failure/failure.h"
#include "run/configuration.h"
#include "run/program.h"
#include "run/run_settings.h"
#include "textio/console/console.h"
#include "textio/files/name_resolution.h"
#include "textio/files/posix_file_system.h"
#include "textio/files/text_files.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSeparator = static_cast<char>(255);
constexpr const char* kFileNames[] = {"NOVRAK.CFG", "L1.LST",     "L2.LST",
                                      "L3.LST",     "SUB/L1.LST", "UPLOADS.DIR"};
// Sections in input order: the configuration, the master list, the lists.
constexpr int kSectionFile[] = {0, 5, 1, 2, 3, 4};

void check(bool condition) {
  if (!condition) std::abort();
}

// The run's directory, made once: root/ is drive C:, console.out receives
// standard output. Nothing else may appear in it.
struct Workspace {
  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "novrak-whole-run-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr);
    base = pattern;
    root = base / "root";
    console = base / "console.out";
    null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    check(null_input >= 0);
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
      working_directory.insert(entry.path().filename());
    }
  }
  ~Workspace() {
    close(null_input);
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }

  fs::path base;
  fs::path root;
  fs::path console;
  int null_input;
  std::set<fs::path> working_directory;
};

Workspace& workspace() {
  static Workspace instance;  // removed when the fuzzer exits
  return instance;
}

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_whole(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool ends_lines(std::string_view bytes) { return bytes.empty() || bytes.ends_with("\r\n"); }

std::size_t count_of(std::string_view bytes, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = bytes.find(what); at != std::string_view::npos;
       at = bytes.find(what, at + what.size())) {
    ++count;
  }
  return count;
}

std::optional<std::vector<std::string>> host_components(std::string_view name) {
  try {
    return novrak::resolve_name(name).components;
  } catch (const novrak::Failure&) {
    return std::nullopt;
  }
}

// The configuration as the run will read it, or nothing when reading it fails.
std::optional<novrak::RunSettings> settings_of(const fs::path& root) {
  novrak::PosixFileSystem file_system(root.string());
  novrak::TextFiles files(file_system);
  novrak::RunSettings settings;
  try {
    novrak::read_configuration(files.open_input("NOVRAK.CFG"), settings);
  } catch (const novrak::Failure&) {
    return std::nullopt;
  }
  return settings;
}

// The most lines the run may write: one header line and every line of the
// longest input file for each list. Nothing when a list may be the new-files
// list itself, which the run may read while writing it.
std::optional<std::size_t> line_bound(const novrak::RunSettings& settings,
                                      std::size_t longest_file) {
  const auto output = host_components(settings.new_files_name);
  for (int i = 1; i <= settings.list_count(); ++i) {
    const auto list = host_components(settings.lists[i].path);
    if (!output || !list || *list == *output) return std::nullopt;
  }
  return static_cast<std::size_t>(settings.list_count()) * (longest_file + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Workspace& space = workspace();
  std::error_code ignored;
  fs::remove_all(space.root, ignored);
  fs::create_directories(space.root);

  // Lay out the directory.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::map<fs::path, std::string> written;
  std::size_t longest_file = 0;  // in lines
  std::size_t start = 0;
  for (int section = 0; section < 6 && start <= input.size(); ++section) {
    std::size_t end = input.find(kSeparator, start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view bytes = input.substr(start, end - start);
    const fs::path path = space.root / kFileNames[kSectionFile[section]];
    write_whole(path, bytes);
    written[path] = bytes;
    // Each CR and each LF ends at most one line.
    longest_file = std::max(longest_file, count_of(bytes, "\r") + count_of(bytes, "\n") + 1);
    start = end + 1;
  }
  const std::optional<novrak::RunSettings> settings = settings_of(space.root);

  // The run.
  const int output = open(space.console.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  check(output >= 0);
  int status = -1;
  try {
    novrak::PosixFileSystem file_system(space.root.string());
    const std::unique_ptr<novrak::Console> console =
        novrak::Console::open(space.null_input, output);
    const char* const argv[] = {"novrak", "/B", nullptr};
    status = novrak::run_program(2, argv, file_system, *console);
  } catch (...) {
    std::abort();  // every ending is settled inside run_program
  }
  close(output);
  check(status == 0 || status == 1 || status == 2);
  check(ends_lines(read_whole(space.console)));

  // What the run wrote: every file that is new or changed.
  std::size_t lines_written = 0;
  for (const auto& entry : fs::recursive_directory_iterator(space.root)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = read_whole(entry.path());
    const auto before = written.find(entry.path());
    if (before != written.end() && before->second == bytes) continue;
    check(ends_lines(bytes));
    lines_written += count_of(bytes, "\r\n");
  }
  if (settings) {
    if (const auto bound = line_bound(*settings, longest_file)) check(lines_written <= *bound);
  }

  // Nothing outside the run's directory.
  for (const auto& entry : fs::directory_iterator(space.base)) {
    check(entry.path() == space.root || entry.path() == space.console);
  }
  std::set<fs::path> now;
  for (const auto& entry : fs::directory_iterator(fs::current_path())) {
    now.insert(entry.path().filename());
  }
  check(now == space.working_directory);
  return 0;
}
