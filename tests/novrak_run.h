// A fixture for end-to-end runs of the built novrak binary in a fresh
// temporary directory, with helpers that spell out the console's fixed texts.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace novrak::testing {

struct SummaryValues {
  std::string configuration = "NOVRAK.CFG";
  std::string master = "UPLOADS.DIR";
  std::string start_column = " 1 ";
  std::string list_count = " 0 ";
  std::string new_files = "NEWFILES.DIR";
  std::string category = " <none>";
  bool multiline = false;  // the lines of the flags, shown only when set
  bool any_case = false;
  bool drop_empty = false;
};

// The banner and summary as written to a stream, CR LF line ends.
std::string summary_text(const SummaryValues& values = {});

// True when `output` ends with the unhandled-failure report for `text` and
// `label`: CR LF, the line with a location of four and four upper-case
// hexadecimal digits, CR LF.
bool ends_with_report(const std::string& output, const std::string& text, int label);

class NovrakRun : public ::testing::Test {
 protected:
  // Writes `text` into the run's directory with every "\n" turned into CR LF.
  void put(const std::string& name, std::string_view text) const;
  // Writes bytes as they are.
  void put_bytes(const std::string& name, std::string_view bytes) const;
  std::optional<std::string> file(const std::string& name) const;
  std::string path(const std::string& name) const { return dir_.file(name); }
  // Every entry under the run's directory, by path, with what read_file
  // gives for it: what a run that must change nothing leaves alike.
  std::map<std::string, std::optional<std::string>> board() const;

  ProcessResult run(const std::vector<std::string>& arguments,
                    std::optional<std::string> input = std::nullopt,
                    std::optional<long> file_size_limit = std::nullopt) const;
  // As run, with the given options; the working directory is the run's.
  ProcessResult run_with(const std::vector<std::string>& arguments, ProcessOptions options) const;

  ScopedTempDir dir_;
};

}  // namespace novrak::testing
