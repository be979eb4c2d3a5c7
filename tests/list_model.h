// A deliberately plain model of a whole stream-mode run, written from the
// rules alone and sharing no code with the program: line reading, entry
// recognition, the name index as a set of whole keys, headers, category codes
// and the configuration file.
// It promises the bytes of NEWFILES.DIR and of standard output for runs with
// /B, plain decimal settings and files that open or are missing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace novrak::testing::model {

// The lines a reader delivers for a file's bytes, with the end-of-file
// test before every line.
std::vector<std::string> read_lines(std::string_view bytes);

struct ListEntry {
  std::string cut_line;
  std::string name_key;  // always 12 bytes
};

// The accepted entry of a list line, or std::nullopt when it is rejected;
// `any_case` accepts lower-case 8.3 names.
std::optional<ListEntry> recognize_entry(std::string_view line, int start_column,
                                         bool any_case = false);

// True when a line that is no entry carries on the description of the entry
// above it.
bool continues_description(std::string_view line, int start_column);

// The names seen, as whole 12-byte keys. add_key returns false, adding
// nothing, when the index already holds kCapacity names.
class NameIndex {
 public:
  static constexpr std::size_t kCapacity = 1048576;

  bool find_key(const std::string& key) const { return keys_.count(key) != 0; }
  bool add_key(const std::string& key);

 private:
  std::set<std::string> keys_;
};

std::string upper_case(std::string text);
std::string strip_trailing(std::string text, char c);
std::string trim_value(std::string text);
// The base name of a path, as far as the category code needs it.
std::string split_path(std::string path);
// The code a header gives at a category column: empty or three characters.
std::string category_code(const std::string& header, int category_column);

struct ListSlot {
  std::string path;
  std::string header;
  int start_column = 1;
};

struct Settings {
  std::string master = "UPLOADS.DIR";
  int master_start_column = 1;
  std::string new_files = "NEWFILES.DIR";
  int category_column = 0;
  bool multiline = false;
  bool any_case = false;
  bool drop_empty = false;
  std::vector<ListSlot> lists;  // slot 0 first, never processed
};

// The settings a configuration file's bytes give, from the defaults.
Settings read_configuration(std::string_view bytes);

struct RunOutcome {
  std::string console;                   // standard output
  std::optional<std::string> new_files;  // std::nullopt: never created
  int exit_status = 0;                   // 1 when the master list is missing or
                                         // the index overflows, else 2 when a
                                         // list was skipped
  // One per configured list: its count of new entries, std::nullopt when the
  // list was skipped.
  std::vector<std::optional<std::int64_t>> new_counts;
};

// The bytes of a file the program would open under a name as it holds it
// (upper-cased, trimmed), or std::nullopt when the opening fails.
using FileLookup = std::function<std::optional<std::string>(const std::string& name)>;

// A batch run with the configuration file of that name and those bytes;
// `quiet` as with /Q.
RunOutcome run(const std::string& configuration_name, std::string_view configuration,
               const FileLookup& lookup, bool quiet = false);

}  // namespace novrak::testing::model
