/*
 * Builds the fixture and the expected console texts that the end-to-end tests compare against. A
 * test first puts its input files into the fixture's directory, then runs the binary there, then
 * reads back the files and output. Both ways of running end in run_with, which ties the process to
 * that directory.
 */
#include "novrak_run.h"

#include <filesystem>

namespace novrak::testing {

// Values go in verbatim, so numeric ones bring their own blanks: a list_count of " 1 " ends its
// line in "1", blank, CR LF. An unset flag adds no line at all.
std::string summary_text(const SummaryValues& values) {
  return "NOVRAK version 1.0\r\n"
         "A SysOp utility to compare BBS file lists\r\n"
         "\r\n"
         "On this run\r\n"
         "Configuration file used ....... " +
         values.configuration + "\r\n" + "Name of master list of files... " + values.master +
         "\r\n" + "File names begin in column....." + values.start_column + "\r\n" +
         "# of file lists to process ...." + values.list_count + "\r\n" +
         "Writing list of new files to... " + values.new_files + "\r\n" +
         "Adding category code at column." + values.category + "\r\n" +
         (values.multiline ? "Keeping continuation lines..... yes\r\n" : "") +
         (values.any_case ? "Accepting lower-case names..... yes\r\n" : "") +
         (values.drop_empty ? "Leaving out empty headers...... yes\r\n" : "") + "\r\n";
}

bool ends_with_report(const std::string& output, const std::string& text, int label) {
  const std::string line =
      "\r\n" + text + " in line " + std::to_string(label) + " of module NOVRAK   at address ";
  constexpr std::size_t kLocation = 9;  // SSSS:OOOO
  // For "Out of memory" and label 0 the line has 56 characters, so the tail is 56 + 9 + 2 = 67.
  const std::size_t length = line.size() + kLocation + 2;
  // Without this the unsigned subtraction below would wrap and substr would throw.
  if (output.size() < length) return false;
  const std::string tail = output.substr(output.size() - length);
  if (!tail.starts_with(line) || !tail.ends_with("\r\n")) return false;
  const std::string location = tail.substr(line.size(), kLocation);
  for (std::size_t i = 0; i < kLocation; ++i) {
    const char c = location[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    // B8D0:0086 passes; b8d0:0086 fails at its first digit.
    if (i == 4 ? c != ':' : !hex) return false;
  }
  return true;
}

void NovrakRun::put(const std::string& name, std::string_view text) const {
  write_file(dir_.file(name), crlf(text));
}

void NovrakRun::put_bytes(const std::string& name, std::string_view bytes) const {
  write_file(dir_.file(name), bytes);
}

std::optional<std::string> NovrakRun::file(const std::string& name) const {
  return read_file(dir_.file(name));
}

std::map<std::string, std::optional<std::string>> NovrakRun::board() const {
  std::map<std::string, std::optional<std::string>> files;
  // Keying by path makes two snapshots comparable, as the iteration order is unspecified.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
    files[entry.path()] = read_file(entry.path());
  }
  return files;
}

ProcessResult NovrakRun::run(const std::vector<std::string>& arguments,
                             std::optional<std::string> input,
                             std::optional<long> file_size_limit) const {
  ProcessOptions options;
  options.input = std::move(input);
  options.file_size_limit = file_size_limit;
  return run_with(arguments, std::move(options));
}

ProcessResult NovrakRun::run_with(const std::vector<std::string>& arguments,
                                  ProcessOptions options) const {
  // Replaces any directory the caller set, so relative names resolve among the test's files.
  options.working_directory = dir_.path();
  return run_process(NOVRAK_BINARY, arguments, options);
}

}  // namespace novrak::testing
