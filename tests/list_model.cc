/*
 * Computes, wholly in memory, what a run prints, which new entries it writes and which exit status
 * it ends with, from the bytes of a configuration and a lookup that gives file contents by name.
 * The configuration becomes settings, the master list is scanned first to fill the name index, and
 * then each further list is scanned against that same index in configuration order. Both kinds of
 * pass split bytes into lines, turn a line into an entry with a 12-byte key, and treat a key
 * already indexed as known. The index, the running total and the text of new files are shared by
 * all passes, so the order of the lists decides which of them gets credit for a name.
 */
#include "list_model.h"

#include <algorithm>

namespace novrak::testing::model {
namespace {

constexpr char kCtrlZ = 26;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kExcludedFirst = "/[]|<>+=;, ?*";
// The trailing blank is part of the marker: a header with "M!" directly followed by a path yields
// no category code.
constexpr std::string_view kMarker = "M! ";
constexpr int kWidth = 80;

// Standard output in stream mode: the stream column, the fit rule, CR LF for
// every line end.
class StreamConsole {
 public:
  // The whole text is fitted as one item before its first byte goes out, so callers decide by
  // their splitting into calls where a row may break.
  void put_text(std::string_view text) {
    fit(text.size());
    for (char c : text) put_char(c);
  }
  void put_line(std::string_view text) {
    put_text(text);
    end_line();
  }
  // A number carries a blank on both sides, a minus sign taking the place of the first, so 1 and 2
  // in a row show as " 1  2 ". The blanks count towards the width.
  void put_number(std::int64_t n) {
    std::string item = n < 0 ? "-" : " ";
    item += std::to_string(n < 0 ? -n : n);
    item += ' ';
    put_text(item);
  }
  void put_number_line(std::int64_t n) {
    put_number(n);
    end_line();
  }
  // Also ends an unwrapped row, so start_unwrapped_row must be called again for each row that
  // needs it.
  void end_line() {
    out_ += "\r\n";
    column_ = 1;
    unwrapped_row_ = false;
  }
  // Up to the next line end, no item is wrapped.
  void start_unwrapped_row() { unwrapped_row_ = true; }
  const std::string& out() const { return out_; }

 private:
  void fit(std::size_t length) {
    if (length == 0 || unwrapped_row_) return;
    // With the column at 75, six columns are left: an item of 6 stays and one of 7 moves to a new
    // row. An item longer than a whole row is not preceded by a line end when the column is
    // already 1, which would only add an empty row.
    if (static_cast<int>(length) > kWidth - (column_ - 1) && column_ != 1) end_line();
  }
  void put_char(char c) {
    switch (c) {
      case '\r':
      case '\n':
        end_line();
        return;
      case '\0':
        return;
      case '\t':
        out_ += c;
        // Moves to the next stop of eight: columns 1 to 8 go to 9, column 9 goes to 17.
        column_ = ((column_ - 1) / 8 + 1) * 8 + 1;
        return;
      case '\v':
      case '\f':
        out_ += c;
        column_ = 1;
        return;
      default:
        out_ += c;
        ++column_;
    }
  }

  std::string out_;
  int column_ = 1;
  bool unwrapped_row_ = false;
};

// Keeps the low 16 bits as a signed number, so 40000 becomes -25536. The summary numbers pass
// through here; line and entry counts do not.
std::int16_t wrap16(int n) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(n)); }

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The integer of a trimmed value, as far as signs and decimal digits go.
int integer_of(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\n')) ++i;
  bool negative = false;
  bool signed_already = false;
  bool digits = false;
  long n = 0;
  for (; i < value.size(); ++i) {
    const char c = value[i];
    // Blanks inside the number are skipped, not taken as its end: "1 2" gives 12 and "- 5" gives
    // -5. A second sign or any other byte stops the reading, and a value with no digits gives 0.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if ((c == '-' || c == '+') && !signed_already && !digits) {
      signed_already = true;
      negative = c == '-';
    } else if (c >= '0' && c <= '9') {
      digits = true;
      n = n * 10 + (c - '0');
    } else {
      break;
    }
  }
  return static_cast<int>(negative ? -n : n);
}

}  // namespace

// Ends a line at CR LF, CR or LF, drops NUL bytes and ignores everything from the first Ctrl-Z on.
// A last line without a line end still counts, while a line end at the very end adds no empty
// line. CR, NUL, LF makes two ends, because the byte directly after the CR is not LF.
std::vector<std::string> read_lines(std::string_view bytes) {
  std::string_view data = bytes;
  if (data.starts_with(kByteOrderMark)) data.remove_prefix(kByteOrderMark.size());
  data = data.substr(0, data.find(kCtrlZ));
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::string line;
    while (pos < data.size()) {
      const char c = data[pos++];
      if (c == '\r') {
        if (pos < data.size() && data[pos] == '\n') ++pos;
        break;
      }
      if (c == '\n') break;
      if (c == '\0') continue;
      line += c;
    }
    lines.push_back(line);
  }
  return lines;
}

// Returns the line from start_column on, with its tabs and case kept, together with a key padded
// to 12 bytes. Since every accepted layout is brought to the same key form, names can be compared
// across lists. Columns count from 1; a start column of 0 or less takes the whole line.
std::optional<ListEntry> recognize_entry(std::string_view line, int start_column, bool any_case) {
  if (static_cast<int>(line.size()) < start_column) return std::nullopt;
  std::string cut(start_column > 1 ? line.substr(start_column - 1) : line);
  if (cut.empty() || cut[0] == '\t' || kExcludedFirst.find(cut[0]) != std::string_view::npos) {
    return std::nullopt;
  }
  // From here on a tab is a blank.
  std::string spaced = cut;
  std::replace(spaced.begin(), spaced.end(), '\t', ' ');
  // The first word may have at most 12 bytes, so its blank stands at position 13 or earlier.
  if ((spaced + ' ').find(' ') + 1 > 13) return std::nullopt;

  std::string field(12, ' ');
  std::copy_n(spaced.begin(), std::min<std::size_t>(12, spaced.size()), field.begin());
  const std::size_t blank = field.find(' ');
  const std::size_t dot = field.find('.');
  // Positions count from 1 from here on, with 0 for a blank or dot that is not in the field.
  const int b = blank == std::string::npos ? 0 : static_cast<int>(blank) + 1;
  const int d = dot == std::string::npos ? 0 : static_cast<int>(dot) + 1;
  std::string key;
  if (d == 0) {
    // The directory-listing layout.
    if (b >= 1 && b <= 9) {
      // The extension is taken from columns 10 to 12 and the padding moves behind it: "KEEP
      // ZIP" has b = 5 and becomes "KEEP.ZIP" and four blanks, the same key as the dotted
      // spelling.
      key = field.substr(0, b - 1) + "." + field.substr(9, 3) + std::string(9 - b, ' ');
    }
  } else if (b == 0) {
    // A dotted name filling the field.
    if (d <= 9) key = field;
  } else if (d < b) {
    // A dotted name ends at its blank.
    key = field.substr(0, b - 1) + std::string(13 - b, ' ');
  } else {
    // The dot stands after the first blank: the field as it stands.
    key = field;
  }
  // A lower-case letter anywhere in the key rejects it here, including one in the extension
  // columns. Such a line can still pass below, but only with a dotted name.
  if (!key.empty() && upper_case(key) == key) return ListEntry{cut, key};
  if (!any_case) return std::nullopt;

  // Any case: a name of one dot, 1 to 8 bytes before it and 1 to 3 after.
  const std::string name = spaced.substr(0, spaced.find(' '));
  const std::size_t name_dot = name.find('.');
  if (std::count(name.begin(), name.end(), '.') != 1) return std::nullopt;
  const std::size_t after = name.size() - name_dot - 1;
  if (name_dot < 1 || name_dot > 8 || after < 1 || after > 3) return std::nullopt;
  // The limits above keep the name within 8 + 1 + 3 = 12 bytes, so the padding length cannot go
  // below zero. Only the key is raised to upper case; the line is returned as written.
  return ListEntry{cut, upper_case(name) + std::string(12 - name.size(), ' ')};
}

// True for a line that starts with a blank or tab at start_column and has something else after it.
// Blank lines therefore end a description.
bool continues_description(std::string_view line, int start_column) {
  if (static_cast<int>(line.size()) < start_column) return false;
  const std::string_view cut = start_column > 1 ? line.substr(start_column - 1) : line;
  if (cut.empty() || (cut[0] != ' ' && cut[0] != '\t')) return false;
  for (char c : cut) {
    if (c != ' ' && c != '\t') return true;
  }
  return false;
}

bool NameIndex::add_key(const std::string& key) {
  // A full index refuses even a key it already holds, so callers look the key up first.
  if (keys_.size() == kCapacity) return false;
  keys_.insert(key);
  return true;
}

std::string upper_case(std::string text) {
  for (char& c : text) {
    // Changes only ASCII letters, leaving bytes above 127 as they are whatever the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string strip_trailing(std::string text, char c) {
  while (!text.empty() && text.back() == c) text.pop_back();
  return text;
}

std::string trim_value(std::string text) {
  if (text.find(' ') == std::string::npos) return text;
  // A text of blanks alone has no first other byte; the minimum then erases all of it. Tabs are
  // not trimmed.
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  return strip_trailing(text, ' ');
}

// Returns the last part of a path up to the first dot, in upper case: for "C:\LISTS\OTHER.LST"
// start is 10 and dot is 15, which gives "OTHER".
std::string split_path(std::string path) {
  path = strip_trailing(upper_case(path), '\\');
  if (path.empty()) return "";
  const std::size_t slash = path.rfind('\\');
  std::size_t start;  // from 1
  if (slash != std::string::npos) {
    start = slash + 2;
  } else {
    start = path.size() >= 2 && path[1] == ':' ? 3 : 1;
  }
  const std::size_t dot = (path + ".").find('.') + 1;
  // The dot searched for is the first in the whole path, so one in a directory name lies before
  // start and the result is empty.
  if (start > path.size() || start > dot) return "";
  return path.substr(start - 1, dot - start);
}

std::string category_code(const std::string& header, int category_column) {
  if (header.empty() || category_column <= 0) return "";
  const std::size_t marker = header.find(kMarker);
  if (marker == std::string::npos) return "";
  std::string code = split_path(header.substr(marker + kMarker.size())).substr(0, 3);
  // Short names are padded, so a code is either empty or exactly three bytes. The column
  // arithmetic in run relies on that.
  code.resize(3, ' ');
  return code;
}

Settings read_configuration(std::string_view bytes) {
  Settings settings;
  // Slot 0 is a placeholder that keeps back() valid: a header or start column given before the
  // first /ADDLIST= lands there and is never used. Real lists start at index 1.
  settings.lists.push_back(ListSlot{"", "", 0});
  for (const std::string& read : read_lines(bytes)) {
    if (read.empty() || read[0] == '*') continue;
    // The whole line is raised, so keywords match in any case, and paths and headers reach the run
    // in upper case.
    const std::string line = upper_case(read);
    auto value = [&](std::string_view keyword) { return trim_value(line.substr(keyword.size())); };
    if (starts_with(line, "/MASTERLIST=")) {
      settings.master = value("/MASTERLIST=");
    } else if (starts_with(line, "/ADDLIST=")) {
      settings.lists.push_back(ListSlot{value("/ADDLIST="), "", 1});
    } else if (starts_with(line, "/HEADER=")) {
      settings.lists.back().header = value("/HEADER=");
    } else if (starts_with(line, "/OUTFILE=")) {
      settings.new_files = value("/OUTFILE=");
    } else if (starts_with(line, "/SHARE")) {
      // Only the way files are opened.
    } else if (starts_with(line, "/DIRSTARTCOL=")) {
      settings.lists.back().start_column = integer_of(value("/DIRSTARTCOL="));
    } else if (starts_with(line, "/MASTERSTARTPOS=")) {
      settings.master_start_column = integer_of(value("/MASTERSTARTPOS="));
    } else if (starts_with(line, "/OUTCATAT=")) {
      settings.category_column = integer_of(value("/OUTCATAT="));
    } else if (starts_with(line, "/MULTILINE")) {
      const std::string rest = value("/MULTILINE");
      // Anything but "=NO" or "=OFF" after the keyword turns the option on, and the last such line
      // wins.
      settings.multiline = rest != "=NO" && rest != "=OFF";
    } else if (starts_with(line, "/ANYCASE")) {
      const std::string rest = value("/ANYCASE");
      settings.any_case = rest != "=NO" && rest != "=OFF";
    } else if (starts_with(line, "/DROPEMPTY")) {
      const std::string rest = value("/DROPEMPTY");
      settings.drop_empty = rest != "=NO" && rest != "=OFF";
    }
  }
  return settings;
}

RunOutcome run(const std::string& configuration_name, std::string_view configuration,
               const FileLookup& lookup, bool quiet) {
  const Settings settings = read_configuration(configuration);
  StreamConsole console;
  RunOutcome outcome;

  console.put_line("NOVRAK version 1.0");
  console.put_line("A SysOp utility to compare BBS file lists");
  console.put_line("");
  console.put_line("On this run");
  console.put_text("Configuration file used ....... ");
  console.put_line(configuration_name);
  console.put_text("Name of master list of files... ");
  console.put_line(settings.master);
  console.put_text("File names begin in column.....");
  console.put_number_line(wrap16(settings.master_start_column));
  console.put_text("# of file lists to process ....");
  // The placeholder slot is not counted.
  console.put_number_line(wrap16(static_cast<int>(settings.lists.size()) - 1));
  console.put_text("Writing list of new files to... ");
  console.put_line(settings.new_files);
  console.put_text("Adding category code at column.");
  if (settings.category_column > 0) {
    console.put_number_line(wrap16(settings.category_column));
  } else {
    console.put_line(" <none>");
  }
  if (settings.multiline) {
    console.put_text("Keeping continuation lines.....");
    console.put_line(" yes");
  }
  if (settings.any_case) {
    console.put_text("Accepting lower-case names.....");
    console.put_line(" yes");
  }
  if (settings.drop_empty) {
    console.put_text("Leaving out empty headers......");
    console.put_line(" yes");
  }
  console.put_line("");

  // Without the master list the run stops before any scan, with status 1 and no text for new
  // files.
  const std::optional<std::string> master = lookup(settings.master);
  if (!master) {
    console.put_text("Missing master file list ");
    console.put_line(settings.master);
    outcome.console = console.out();
    outcome.exit_status = 1;
    return outcome;
  }

  NameIndex index;
  std::string new_files;
  std::int64_t total = 0;
  // One pass; a present code only in comparing mode.
  // Thrown by a pass whose new name finds the index full, after the message.
  struct IndexFull {};
  // The header line of the list being read, while it waits for the list's
  // first new entry.
  std::string pending_header;
  // Reads one list against the shared index. With comparing false it only adds keys; with it true
  // each key not yet known is also counted and its line written. The key is added in both cases,
  // so a name repeated later in the same list or in a following one is not new again.
  auto scan = [&](const std::string& bytes, const std::string& name, int start_column,
                  bool comparing, const std::string& code) {
    const std::int64_t count_at_start = total;
    std::int64_t line_counter = 0;
    // With code "OTH" and column 30 this is 32: the line is cut or padded to 32 bytes and the code
    // replaces columns 30 to 32. It is used only with a code, which exists only for a column above
    // 0.
    const int category_end = static_cast<int>(code.size()) + settings.category_column - 1;
    // True while the lines read continue the entry written last.
    bool continuing = false;
    // Quiet, the row shows the last count alone, one blank after the name.
    const auto put_last_count = [&] {
      if (!quiet || line_counter == 0) return;
      console.put_text(" ");
      console.put_number(line_counter);
    };
    for (const std::string& line : read_lines(bytes)) {
      ++line_counter;
      if (!quiet) console.put_number(line_counter);
      const std::optional<ListEntry> entry = recognize_entry(line, start_column, settings.any_case);
      if (!entry) {
        // The flag stays true only in an unbroken run after a written entry, so the continuation
        // lines of a known entry, or those after some other line, are left out.
        continuing = continuing && continues_description(line, start_column);
        if (continuing)
          new_files += (start_column > 1 ? line.substr(start_column - 1) : line) + "\r\n";
        continue;
      }
      // Must come before the check for a known name, or the description of a duplicate would be
      // attached to the entry written before it.
      continuing = false;
      if (index.find_key(entry->name_key)) continue;
      if (!index.add_key(entry->name_key)) {
        put_last_count();
        console.put_text("Error ");
        console.put_number(14);
        console.put_text(" while reading ");
        console.put_line(name);
        console.put_line("Aborting...");
        throw IndexFull{};
      }
      if (!comparing) continue;
      ++total;
      // Empty unless empty headers are dropped and this is the list's first new entry; clearing it
      // keeps the header from being repeated.
      new_files += pending_header;
      pending_header.clear();
      std::string written = entry->cut_line;
      if (!code.empty()) {
        written.resize(category_end, ' ');
        written.replace(category_end - 3, 3, code);
      }
      new_files += written + "\r\n";
      continuing = settings.multiline;
    }
    put_last_count();
    if (comparing) {
      console.put_text("  # new");
      const std::int64_t count = total - count_at_start;
      console.put_number_line(count);
      outcome.new_counts.push_back(count);
    } else {
      console.put_line("");
    }
  };

  console.put_line("");
  if (quiet) console.start_unwrapped_row();
  console.put_text("Indexing ");
  console.put_text(settings.master);
  try {
    scan(*master, settings.master, settings.master_start_column, false, "");
  } catch (const IndexFull&) {
    outcome.console = console.out();
    outcome.exit_status = 1;
    return outcome;
  }

  for (std::size_t i = 1; i < settings.lists.size(); ++i) {
    const ListSlot& list = settings.lists[i];
    if (quiet) console.start_unwrapped_row();
    console.put_text("Processing BBS list ");
    console.put_text(list.path);
    // Looked up before the header is handled, so a list that is not found leaves no header behind.
    const std::optional<std::string> bytes = lookup(list.path);
    if (!bytes) {
      console.put_line(" not found - skipping");
      // An empty value marks a skipped list, apart from a list that was read and gave 0 new
      // entries.
      outcome.new_counts.push_back(std::nullopt);
      continue;
    }
    std::string code;
    // Drops the header of a previous list that had no new entry, which would otherwise appear
    // above this list's entries.
    pending_header.clear();
    if (!list.header.empty()) {
      (settings.drop_empty ? pending_header : new_files) += " " + list.header + "\r\n";
      code = category_code(list.header, settings.category_column);
    }
    try {
      scan(*bytes, list.path, list.start_column, true, code);
    } catch (const IndexFull&) {
      outcome.exit_status = 1;
      // Leaves the loop instead of returning, so entries collected before the index filled up are
      // still handed back. The list that failed adds no count.
      break;
    }
  }

  const auto skipped =
      std::count(outcome.new_counts.begin(), outcome.new_counts.end(), std::nullopt);
  if (outcome.exit_status == 0 && quiet) {
    const auto read = static_cast<std::int64_t>(outcome.new_counts.size()) - skipped;
    console.put_line(std::to_string(read) + (read == 1 ? " list read, " : " lists read, ") +
                     std::to_string(skipped) + " skipped, " + std::to_string(total) +
                     (total == 1 ? " new entry" : " new entries"));
  }
  // Status 2 reports skipped lists only when nothing worse happened; a full index keeps its status
  // 1.
  if (outcome.exit_status == 0 && skipped > 0) outcome.exit_status = 2;
  outcome.console = console.out();
  outcome.new_files = new_files;
  return outcome;
}

}  // namespace novrak::testing::model
