// Differential runs: generated configurations, master lists and BBS lists go
// through the built binary and through the plain model of list_model.h, and
// the two must agree on every byte of NEWFILES.DIR and of standard output.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

#include "list_model.h"
#include "novrak_run.h"
#include "support/reading_cases.h"

namespace novrak::testing {
namespace {

namespace m = model;

const std::string kByteOrderMark = "\xEF\xBB\xBF";

std::string lower_case(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// ---------------------------------------------------------------------------
// The model against the rules' own examples, so that a disagreement below
// points at the program and not at the model.

TEST(DifferentialModel, RecognitionExamples) {
  const struct {
    const char* line;
    int start;
    const char* key;  // nullptr: rejected
  } cases[] = {
      {"FOO      ZIP    987  1-01-90", 1, "FOO.ZIP     "},
      {"ABCDEFGH ZIP", 1, "ABCDEFGH.ZIP"},
      {"ABCDEFGH.ZIP", 1, "ABCDEFGH.ZIP"},
      {"README           1234", 1, "README.     "},
      {"SUBDIR       <DIR>", 1, "SUBDIR.     "},
      {"AB  CD    XYZ", 1, "AB. XY      "},
      {"EDITOR.EXE    987  01-01-90  A text editor", 1, "EDITOR.EXE  "},
      {"ABCDEFGH.ZIP  Some text", 1, "ABCDEFGH.ZIP"},
      {"ABCDEFGHIJ.Z", 1, nullptr},
      {"ABCDEFGHI.Z desc", 1, "ABCDEFGHI.Z "},
      {"ABCDEFGHIJK.ZIP description", 1, nullptr},
      {"HELLO.WORLD.TXT", 1, nullptr},
      {"ABCDE.ZIP AB", 1, "ABCDE.ZIP   "},
      {"ABCDE.ZIP ab", 1, "ABCDE.ZIP   "},
      {"foo      zip", 1, nullptr},
      {"This is a description line", 1, nullptr},
      {"DESCRIPTION CONTINUES HERE", 1, nullptr},
      {"ABCDEFGHI    ", 1, nullptr},
      {"| continued description", 1, nullptr},
      {"==========", 1, nullptr},
      {" Volume in drive C is DATA", 1, nullptr},
      {"-------", 1, "-------.    "},
      {"X", 1, "X.          "},
      {"FOO\tZIP 1", 1, "FOO.        "},
      {"ASM.COM\t\tCB A8", 1, "ASM.COM     "},
      {"\tINDENTED.ZIP", 1, nullptr},
      {"TAB\tAFTER.ZIP", 1, "TAB AFTER.ZI"},
      {"\xE9T\xC9.ZIP", 1, "\xE9T\xC9.ZIP     "},
      {"", 1, nullptr},
      {"", 0, nullptr},
      {"xxFOO      ZIP", 3, "FOO.ZIP     "},
      {"xx", 3, nullptr},
      {"  FOO      ZIP", 3, "FOO.ZIP     "},
      {"FOO      ZIP", 0, "FOO.ZIP     "},
      {"FOO      ZIP", -4, "FOO.ZIP     "},
      // A dotted name ends at its first blank, so both layouts meet.
      {"FOO.ZIP", 1, "FOO.ZIP     "},
      {"FOO.ZIP      1234", 1, "FOO.ZIP     "},
      {"FOO.ZIP 987", 1, "FOO.ZIP     "},
      {"FOO.ZIP a description", 1, "FOO.ZIP     "},
      {"ABCDEF.ZIP 12", 1, "ABCDEF.ZIP  "},
      {"AB CD.X", 1, "AB CD.X     "},
      {"2all.zip  12/15/2010", 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " / " + std::to_string(c.start));
    const auto entry = m::recognize_entry(c.line, c.start);
    if (c.key == nullptr) {
      EXPECT_FALSE(entry.has_value());
    } else {
      ASSERT_TRUE(entry.has_value());
      EXPECT_EQ(entry->name_key, c.key);
    }
  }
  EXPECT_EQ(m::recognize_entry("xxFOO      ZIP", 3)->cut_line, "FOO      ZIP");
  EXPECT_EQ(m::recognize_entry("  FOO      ZIP", 3)->cut_line, "FOO      ZIP");
}

TEST(DifferentialModel, RecognitionInAnyCase) {
  const struct {
    const char* line;
    const char* key;  // nullptr: rejected
  } cases[] = {
      {"2all.zip  12/15/2010", "2ALL.ZIP    "},
      {"VCPI.doc     VCPI standard", "VCPI.DOC    "},
      {"ABCDE.ZIP ab", "ABCDE.ZIP   "},
      {"hrs. B2;LD1", nullptr},
      {"e.g. nothing", nullptr},
      {"readme    txt", nullptr},
      {"abcdefghi.zip", nullptr},
      {"\tlow.zip", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto entry = m::recognize_entry(c.line, 1, true);
    if (c.key == nullptr) {
      EXPECT_FALSE(entry.has_value());
    } else {
      ASSERT_TRUE(entry.has_value());
      EXPECT_EQ(entry->name_key, c.key);
      EXPECT_EQ(entry->cut_line, c.line);
    }
  }
}

TEST(DifferentialModel, TheIndexHoldsWholeKeys) {
  m::NameIndex index;
  EXPECT_FALSE(index.find_key("GAME993.ZIP "));
  EXPECT_TRUE(index.add_key("GAME993.ZIP "));
  EXPECT_TRUE(index.find_key("GAME993.ZIP "));
  EXPECT_FALSE(index.find_key("TOOL040.ZIP "));
  EXPECT_FALSE(index.find_key("GAME993.ZIP."));
}

TEST(DifferentialModel, ReadingTable) {
  for (const auto& c : kReadingCases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(m::read_lines(c.bytes), c.lines);
  }
}

TEST(DifferentialModel, CategoryCodes) {
  const struct {
    const char* header;
    int column;
    const char* code;
  } cases[] = {
      {"NEW FILES FROM THE OTHER BOARD M! C:\\LISTS\\OTHER.LST", 60, "OTH"},
      {"NEW FILES FROM THE OTHER BOARD M! C:\\LISTS\\OTHER.LST", 0, ""},
      {"M! C:AB.LST", 5, "AB "},
      {"M! LIST", 5, "LIS"},
      {"M! C:\\OLD.DIR\\OTHER.LST", 5, "   "},
      {"M! C:\\LISTS\\", 5, "LIS"},
      {"X M!", 5, ""},
      {"X M!   X", 5, "  X"},
      {"M!C:\\X.LST", 5, ""},
      {"M! \\\\", 5, "   "},
      {"M! X:", 5, "   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(m::category_code(c.header, c.column), c.code);
  }
  EXPECT_EQ(m::trim_value("  c:\\lists\\other.lst  "), "c:\\lists\\other.lst");
  EXPECT_EQ(m::trim_value("   "), "");
  EXPECT_EQ(m::trim_value("\tA\t"), "\tA\t");
}

// ---------------------------------------------------------------------------
// One generated case: the files of a run directory and the names under which
// the program reaches them.

struct RunCase {
  std::vector<std::string> arguments;
  std::string configuration_name;            // as the program holds it
  std::string configuration_file;            // host path
  std::map<std::string, std::string> files;  // host path -> bytes
  std::map<std::string, std::string> names;  // name as held -> host path
  bool quiet = false;                        // /Q among the arguments
};

std::string printable(std::string_view bytes) {
  std::ostringstream out;
  for (unsigned char c : bytes) {
    if (c == '\n') {
      out << "\\n\n";
    } else if (c == '\r') {
      out << "\\r";
    } else if (c == '\\') {
      out << "\\\\";
    } else if (c >= 32 && c < 127) {
      out << c;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out << "\\x" << kHex[c >> 4] << kHex[c & 15];
    }
  }
  return out.str();
}

std::string describe(const RunCase& c) {
  std::ostringstream out;
  out << "arguments:";
  for (const auto& a : c.arguments) out << " [" << a << "]";
  out << "\n";
  constexpr std::size_t kShown = 3000;
  for (const auto& [host, bytes] : c.files) {
    out << "---- " << host << " ----\n"
        << printable(bytes.substr(0, kShown)) << (bytes.size() > kShown ? "...\n" : "\n");
  }
  return out.str();
}

// Per list: "skipped", "new N", or what could not be read, from a stream.
std::vector<std::string> list_results(const std::string& console) {
  static constexpr std::string_view kProcessing = "Processing BBS list ";
  std::vector<std::string> results;
  std::size_t at = console.find(kProcessing);
  while (at != std::string::npos) {
    const std::size_t next = console.find(kProcessing, at + 1);
    const std::string segment = console.substr(at, next - at);
    const std::size_t count = segment.rfind("  # new");
    if (count != std::string::npos) {
      std::size_t i = count + 7;
      if (segment.compare(i, 2, "\r\n") == 0) i += 2;
      std::string number;
      if (i < segment.size() && segment[i] == '-') number = "-";
      for (++i; i < segment.size() && std::isdigit(static_cast<unsigned char>(segment[i])); ++i) {
        number += segment[i];
      }
      results.push_back("new " + number);
    } else if (segment.find(" not found - skipping") != std::string::npos) {
      results.push_back("skipped");
    } else {
      results.push_back("unreadable: " + printable(segment));
    }
    at = next;
  }
  return results;
}

std::vector<std::string> list_results(const m::RunOutcome& outcome) {
  std::vector<std::string> results;
  for (const auto& count : outcome.new_counts) {
    results.push_back(count ? "new " + std::to_string(*count) : "skipped");
  }
  return results;
}

enum class Compare {
  kEverything,
  kFilesAndCounts,  // standard output only as far as the per-list counts
};

// Runs the case through the binary and the model; true when they agree.
bool agree(const RunCase& c, const std::string& label, Compare compare = Compare::kEverything) {
  ScopedTempDir dir;
  for (const auto& [host, bytes] : c.files) write_file(dir.file(host), bytes);
  ProcessOptions options;
  options.working_directory = dir.path();
  const ProcessResult result = run_process(NOVRAK_BINARY, c.arguments, options);

  const m::RunOutcome expected = m::run(
      c.configuration_name, c.files.at(c.configuration_file),
      [&](const std::string& name) -> std::optional<std::string> {
        const auto host = c.names.find(name);
        if (host == c.names.end()) return std::nullopt;
        const auto bytes = c.files.find(host->second);
        if (bytes == c.files.end()) return std::nullopt;
        return bytes->second;
      },
      c.quiet);
  const std::optional<std::string> new_files = read_file(dir.file("NEWFILES.DIR"));

  const bool same_files = new_files == expected.new_files;
  const bool same_counts = list_results(result.output) == list_results(expected);
  const bool same_console =
      compare == Compare::kFilesAndCounts || result.output == expected.console;
  const bool ok =
      result.exit_status == expected.exit_status && same_files && same_counts && same_console;
  if (!ok) {
    ADD_FAILURE() << label << "\n" << describe(c);
    EXPECT_EQ(result.exit_status, expected.exit_status);
    if (!same_files) {
      EXPECT_EQ(printable(new_files.value_or("(not created)")),
                printable(expected.new_files.value_or("(not created)")))
          << "NEWFILES.DIR: program, then model";
    }
    EXPECT_EQ(list_results(result.output), list_results(expected)) << "per-list new counts";
    if (!same_console) {
      EXPECT_EQ(printable(result.output), printable(expected.console))
          << "standard output: program, then model";
    }
  }
  return ok;
}

// ---------------------------------------------------------------------------
// The generator.

struct ListFile {
  std::string host;
  std::vector<std::string> spellings;  // names that reach it
};

const std::vector<ListFile>& list_files() {
  static const std::vector<ListFile> files = {
      // A blank ending a base name is padding; a fourth extension character
      // is dropped.
      {"BBS1.LST",
       {"bbs1.lst", "C:BBS1.LST", "\\bbs1.lst", "c:\\BBS1.LST", "BBS1.LST", "bbs1 .lst",
        "bbs1.lstx"}},
      {"lists/bbs2.lst",
       {"lists\\bbs2.lst", "C:\\LISTS\\BBS2.LST", "lists/bbs2.lst", "\\LISTS\\BBS2.LST",
        "lists\\.\\bbs2.lst", "LISTS\\SUB\\..\\BBS2.LST",
        // 59 characters: with "Processing BBS list " they end in column 79.
        "C:\\lists\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\bbs2.lst",
        // Too long for the rest of the row.
        "LISTS\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\."
        "\\.\\.\\BBS2.LST"}},
      {"Other.Txt", {"other.txt", "C:OTHER.TXT", "c:/other.txt"}},
      {"lists/deep/b4.dir", {"lists\\deep\\b4.dir", "C:\\LISTS\\DEEP\\B4.DIR"}},
      // A ninth character starts the extension.
      {"ABCDEFGH.IJK", {"abcdefghijkl", "ABCDEFGH.IJK", "abcdefgh.ijkl"}},
  };
  return files;
}

// Names that never open: missing files and directories, another drive, a
// pattern that matches nothing, an empty name.
const std::vector<std::string>& missing_spellings() {
  static const std::vector<std::string> names = {
      "nothere.lst", "lists\\gone.lst", "nodir\\x.lst",   "d:\\bbs1.lst", "NONE*.LST", "",
      "bbs1.lst\t",  "bbs1.lst\\x",     "abcdefghij.txt",
  };
  return names;
}

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  RunCase make() {
    RunCase c;
    choose_command_line(c);
    pool_.clear();
    for (int i = 0, n = between(4, 14); i < n; ++i) pool_.push_back(make_name());

    // Which list files exist, and their layouts.
    std::vector<bool> present;
    std::vector<int> intended_start;
    for (std::size_t i = 0; i < list_files().size(); ++i) {
      present.push_back(chance(80));
      intended_start.push_back(chance(50) ? 1 : between(0, 6));
    }

    // The master list.
    const int master_start = chance(60) ? 1 : between(-1, 6);
    std::string master_host = "UPLOADS.DIR";
    std::string master_line;
    switch (between(0, 5)) {
      case 0:
        master_line = "/MASTERLIST=uploads.dir";
        break;
      case 1:
        master_host = "master.lst";
        master_line = "/masterlist=  c:\\Master.LST  ";
        c.names["C:\\MASTER.LST"] = master_host;
        break;
      case 2:
        if (chance(25)) master_line = "/MASTERLIST=nomaster.dir";
        break;
      case 3:
        if (chance(30)) {
          master_host = "master.lst";
          master_line = "/MASTERLIST=c:\\" + std::string(50, '.') + "master.lst";
          for (std::size_t i = 16; i < master_line.size() - 10; i += 2) master_line[i] = '\\';
          c.names[m::upper_case(master_line.substr(12))] = master_host;
        }
        break;
      default:
        break;
    }
    c.names["UPLOADS.DIR"] = "UPLOADS.DIR";
    c.files[master_host] = make_list(master_start, {"GAME993.ZIP "});

    // The master's keys again, and keys one byte away from them, which are
    // new names. TOOL040.ZIP shares its 16-bit CRC with GAME993.ZIP.
    std::vector<std::string> crafted = {"TOOL040.ZIP "};
    for (const auto& line : m::read_lines(c.files[master_host])) {
      const auto entry = m::recognize_entry(line, master_start);
      if (!entry) continue;
      crafted.push_back(entry->name_key);
      std::string near = entry->name_key;
      std::size_t at = static_cast<std::size_t>(between(0, 11));
      if (near[at] == '.') at = 0;
      near[at] = near[at] == 'Q' ? 'R' : 'Q';
      crafted.push_back(near);
    }
    for (std::size_t i = 0; i < list_files().size(); ++i) {
      const ListFile& file = list_files()[i];
      for (const auto& spelling : file.spellings) c.names[m::upper_case(spelling)] = file.host;
      if (present[i]) c.files[file.host] = make_list(intended_start[i], crafted);
    }

    // The configuration.
    std::vector<std::string> lines;
    auto noise = [&] {
      switch (between(0, 9)) {
        case 0:
          lines.push_back("* a comment /ADDLIST=COMMENT.LST");
          break;
        case 1:
          lines.push_back("");
          break;
        case 2:
          lines.push_back(" /MASTERLIST=IGNORED.DIR");
          break;
        case 3:
          lines.push_back("/UNKNOWN=1");
          break;
        case 4:
          lines.push_back(chance(50) ? "/SHARE" : "/shared");
          break;
        case 5:
          lines.push_back("/OUTCATAT=" + std::to_string(category_column()));
          break;
        case 7:
          lines.push_back(pick(std::vector<std::string>{"/ADDLIST", "/HEADER", "/ADDLIST =X.LST",
                                                        "/OUTCATAT", "/ DIRSTARTCOL=3"}));
          break;
        case 6:
          lines.push_back(chance(50) ? "/outfile=newfiles.dir" : "/OUTFILE=  C:\\NEWFILES.DIR");
          break;
        case 8:
          lines.push_back(random_case(pick(std::vector<std::string>{
              "/MULTILINE", "/ANYCASE", "/MULTILINE=NO", "/ANYCASE=OFF", "/MULTILINE= NO",
              "/ANYCASE=YES", "/MULTILINES", "/ANYCASE=no  ", " /MULTILINE", "/MULTI", "/DROPEMPTY",
              "/DROPEMPTY=OFF"})));
          break;
        default:
          break;
      }
    };
    if (chance(40)) lines.push_back(keyword("/MULTILINE"));
    if (chance(40)) lines.push_back(keyword("/ANYCASE"));
    if (chance(30)) lines.push_back(keyword("/DROPEMPTY"));
    noise();
    if (chance(20)) lines.push_back(keyword("/HEADER=") + "slot zero M! C:\\ZERO.LST");
    if (chance(20)) lines.push_back(keyword("/DIRSTARTCOL=") + std::to_string(between(2, 6)));
    if (!master_line.empty()) lines.push_back(master_line);
    if (master_start != 1 || chance(20)) {
      lines.push_back(keyword("/MASTERSTARTPOS=") + pad(std::to_string(master_start)));
    }
    noise();
    if (chance(70)) lines.push_back(keyword("/OUTCATAT=") + pad(std::to_string(category_column())));
    for (int i = 0, n = between(1, 4); i < n; ++i) {
      std::string path;
      int start = 1;
      if (chance(12)) {
        path = pick(missing_spellings());
      } else if (chance(5)) {
        path = "uploads.dir";  // the master list itself, when it is there
      } else {
        const std::size_t f =
            static_cast<std::size_t>(between(0, static_cast<int>(list_files().size()) - 1));
        path = pick(list_files()[f].spellings);
        start = chance(85) ? intended_start[f] : between(-1, 6);
      }
      lines.push_back(keyword("/ADDLIST=") + pad(random_case(path)));
      if (chance(70)) lines.push_back(keyword("/HEADER=") + pad(make_header()));
      if (start != 1 || chance(15)) {
        if (chance(15)) lines.push_back(keyword("/DIRSTARTCOL=") + std::to_string(between(0, 9)));
        lines.push_back(keyword("/DIRSTARTCOL=") + pad(std::to_string(start)));
      }
      if (chance(10)) lines.push_back(keyword("/HEADER="));
      noise();
    }
    if (chance(10)) lines.push_back(keyword("/OUTCATAT=") + std::to_string(category_column()));
    std::string configuration;
    // An LF alone joins two lines into one, LF included; never after the
    // new-files name, which the run could not create with an LF in it.
    for (const auto& line : lines) {
      const bool output_name = m::upper_case(line).starts_with("/OUTFILE=");
      std::string written = line;
      if (written.size() > 2 && chance(3)) {
        written.insert(static_cast<std::size_t>(between(1, static_cast<int>(written.size()))), 1,
                       '\0');
      }
      configuration += written + (!output_name && chance(4) ? "\n" : "\r\n");
    }
    if (chance(15)) configuration += "\x1a/ADDLIST=AFTER.END\r\n";
    if (chance(8)) configuration = kByteOrderMark + configuration;
    if (chance(10) && configuration.size() > 2) configuration.resize(configuration.size() - 2);
    c.files[c.configuration_file] = configuration;
    return c;
  }

 private:
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int percent) { return between(0, 99) < percent; }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
  }
  std::string letters(int low, int high, std::string_view alphabet) {
    std::string s;
    for (int i = 0, n = between(low, high); i < n; ++i) {
      s += alphabet[static_cast<std::size_t>(between(0, static_cast<int>(alphabet.size()) - 1))];
    }
    return s;
  }
  std::string random_case(std::string s) {
    if (chance(50)) return s;
    for (char& ch : s) {
      if (ch >= 'A' && ch <= 'Z' && chance(50))
        ch = static_cast<char>(ch - 'A' + 'a');
      else if (ch >= 'a' && ch <= 'z' && chance(50))
        ch = static_cast<char>(ch - 'a' + 'A');
    }
    return s;
  }
  std::string keyword(const std::string& word) { return random_case(word); }
  std::string pad(const std::string& value) {
    return std::string(chance(20) ? between(1, 3) : 0, ' ') + value +
           std::string(chance(20) ? between(1, 3) : 0, ' ');
  }
  int category_column() {
    if (chance(10)) return between(-5, 0);
    return chance(30) ? between(1, 14) : between(15, 70);
  }

  void choose_command_line(RunCase& c) {
    switch (between(0, 3)) {
      case 0:
        c.arguments = {"/b", "run.cfg"};
        c.configuration_name = "RUN.CFG";
        c.configuration_file = "run.cfg";
        break;
      case 1:
        c.arguments = {"run.cfg", "/B"};
        c.configuration_name = "RUN.CFG ";
        c.configuration_file = "run.cfg";
        break;
      case 2:
        c.arguments = {"/B", "/q"};
        c.configuration_name = "NOVRAK.CFG";
        c.configuration_file = "NOVRAK.CFG";
        c.quiet = true;
        break;
      default:
        c.arguments = {"/B"};
        c.configuration_name = "NOVRAK.CFG";
        c.configuration_file = "NOVRAK.CFG";
        break;
    }
  }

  struct Name {
    std::string base, extension;
  };

  Name make_name() {
    static constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr std::string_view kNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$!#-@";
    Name n;
    n.base = letters(1, 1, kUpper) + letters(0, 7, kNameChars);
    n.extension = chance(85) ? letters(1, 3, kUpper) : "";
    if (chance(5)) n.base[static_cast<std::size_t>(between(1, 8)) % n.base.size()] = '\xC4';
    if (chance(12)) {
      n.base = lower_case(n.base);
      n.extension = lower_case(n.extension);
    }
    return n;
  }

  std::string details() {
    static const std::vector<std::string> words = {
        "archive",   "Utility",      "GAME",     "for",  "the", "BBS",    "v1.2", "(c)",
        "\xE9t\xE9", "DOS",          "-",        "|",    "a",   "editor", "tool", "\t",
        "*",         "\x01\x07\x1b", "\x7f\x0c", "\xff",
    };
    std::string s = std::to_string(between(1, 999999));
    if (chance(70))
      s += "  " + std::to_string(between(1, 12)) + "-0" + std::to_string(between(1, 9)) + "-9" +
           std::to_string(between(0, 9));
    for (int i = 0, n = between(0, 6); i < n; ++i) s += " " + pick(words);
    // Long lines cross the reader's blocks.
    if (chance(3)) s += std::string(static_cast<std::size_t>(between(300, 2000)), 'x');
    return std::string(static_cast<std::size_t>(between(1, 4)), ' ') + s;
  }

  // A file entry of a name in either layout, sometimes spoiled.
  std::string entry(const Name& n) {
    std::string s;
    const bool dotted = chance(50);
    if (dotted) {
      s = n.base + (n.extension.empty() ? (chance(50) ? "." : "") : "." + n.extension);
    } else {
      s = n.base + std::string(9 - n.base.size(), ' ') + n.extension;
    }
    switch (between(0, 9)) {
      case 0:
        break;  // the name ends the line
      case 1:
        s += std::string(static_cast<std::size_t>(between(1, 3)), ' ');
        break;
      case 2:
        s += " " + letters(1, 3, chance(50) ? "AB19" : "ab19");
        break;
      case 3:
        s += " " + std::to_string(between(1, 99999)) + (chance(50) ? " a description" : "");
        break;
      case 4:
        s += std::string(static_cast<std::size_t>(between(1, 2)), '\t') + details();
        break;
      default:
        if (!dotted && n.extension.size() < 3) s += std::string(3 - n.extension.size(), ' ');
        s += details();
        break;
    }
    if (chance(8)) {  // lower case somewhere in the name
      std::size_t i = static_cast<std::size_t>(between(0, static_cast<int>(n.base.size()) - 1));
      if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] - 'A' + 'a');
    }
    if (chance(4)) s[static_cast<std::size_t>(between(1, 3)) % n.base.size()] = '\t';
    return s;
  }

  // An entry of a 12-byte key: the key alone, its blanks at the end dropped,
  // or the whole key followed by details.
  std::string crafted_entry(const std::string& key) {
    const std::string name = chance(15) ? lower_case(key) : key;
    if (chance(50)) return m::strip_trailing(name, ' ');
    return name + details();
  }

  // A line that may carry on the description of the entry above it: indented
  // by blanks or tabs, or made of them only.
  std::string continuation_line() {
    std::string indent = letters(1, 4, chance(70) ? " " : " \t");
    switch (between(0, 4)) {
      case 0:
        return indent;
      case 1:
        return indent + "| " + letters(0, 30, "abc DEF.|");
      default:
        return indent + std::string(static_cast<std::size_t>(between(0, 30)), ' ') +
               letters(1, 40, "continued DESCRIPTION.ZIP ");
    }
  }

  std::string other_line() {
    static constexpr std::string_view kExcluded = "/[]|<>+=;, ?*";
    static const std::vector<std::string> texts = {
        "This is a description",
        "DESCRIPTION CONTINUES HERE",
        "README FIRST PLEASE",
        "Files for the board",
        "SUBDIR       <DIR>",
        "ABCDEFGHI    ",
        "  Volume in drive C is DATA",
        "HELLO.WORLD.TXT",
        "AB  CD    XYZ",
        "\xB3 box drawing",
        "\tTAB.ZIP",
        "X",
        // Lower case that the conversion drops, or keeps in columns 10 to 12.
        "AB  cd    XYZ",
        "README  x ZIP",
        "README   x  1",
        ".PROFILE",
        "..",
        ".  dot",
    };
    switch (between(0, 7)) {
      case 0:
        return "";
      case 1:
        return std::string(static_cast<std::size_t>(between(1, 16)), '-');
      case 2:
        return std::string(1, kExcluded[static_cast<std::size_t>(between(0, 12))]) +
               (chance(50) ? " continued description" : "==========");
      case 3: {  // 9 to 13 characters with dots in various places
        std::string s = letters(9, 13, "ABCDEFGHXYZ0123");
        for (int i = 0, n = between(0, 2); i < n; ++i) {
          s[static_cast<std::size_t>(between(0, static_cast<int>(s.size()) - 1))] = '.';
        }
        if (chance(50)) s += " " + letters(1, 5, "DESCdesc");
        return s;
      }
      case 4:
        return letters(13, 16, "ABCDEFGHIJKLMNOP");
      default:
        return pick(texts);
    }
  }

  std::string make_header() {
    static const std::vector<std::string> words = {
        "New", "files", "from", "BOARD", "two", "\xA9", "\tx", "m!", "M!", "--",
    };
    std::string h;
    for (int i = 0, n = between(0, 4); i < n; ++i) h += (h.empty() ? "" : " ") + pick(words);
    if (chance(65)) {
      h += std::string(h.empty() ? "" : " ") + (chance(80) ? "M! " : "m! ");
      if (chance(15)) h += std::string(static_cast<std::size_t>(between(1, 2)), ' ');
      if (chance(40)) h += chance(50) ? "C:" : "d:";
      if (chance(40)) h += "\\";
      for (int i = 0, n = between(0, 3); i < n; ++i) {
        if (i > 0) h += "\\";
        h += letters(1, 8, "ABCDEFGHIJKLMNOPQRSTUVWXYZabc");
        if (chance(40)) h += "." + letters(0, 3, "ABCLSTDIR");
      }
      if (chance(20)) h += std::string(static_cast<std::size_t>(between(1, 2)), '\\');
    } else if (chance(30)) {
      h += " M!C:\\X.LST";
    }
    return h;
  }

  // A list file whose entries begin at `start`, as bytes.
  std::string make_list(int start, const std::vector<std::string>& crafted) {
    std::string bytes;
    const int lines = chance(5) ? 0 : chance(5) ? between(300, 600) : between(1, 40);
    std::vector<std::string> contents;
    for (int i = 0; i < lines; ++i) {
      const int kind = between(0, 99);
      if (kind < 55) {
        contents.push_back(entry(pick(pool_)));
      } else if (kind < 65 && !crafted.empty()) {
        contents.push_back(crafted_entry(pick(crafted)));
      } else {
        contents.push_back(other_line());
      }
      if (kind < 65 && chance(25)) {
        for (int j = 0, n = between(1, 3); j < n; ++j) contents.push_back(continuation_line());
      }
    }
    for (std::string& content : contents) {
      if (start > 1) {
        if (chance(5)) {
          content = letters(0, start - 1, "xy ");  // shorter than the start column
        } else {
          content = letters(start - 1, start - 1, chance(70) ? "xyz1" : " ") + content;
        }
      }
      if (!content.empty() && chance(5)) {
        content.insert(static_cast<std::size_t>(between(1, static_cast<int>(content.size()))), 1,
                       '\0');
      }
      bytes += content;
      const int end = between(0, 99);
      if (end < 84) {
        bytes += "\r\n";
      } else if (end < 88) {
        bytes += "\n";
      } else if (end < 91) {
        bytes += "\r";
      } else if (end < 93) {
        bytes += "\n\r";
      } else if (end < 95) {
        bytes += "\r\r";
      } else if (end < 96) {
        bytes += "\r\n\n";
      } else if (end < 97) {
        bytes += "\n\n\r";
      } else {
        bytes += std::string("\r\0\n", 3);
      }
    }
    if (chance(8)) bytes = kByteOrderMark + bytes;
    const int tail = between(0, 99);
    if (tail < 10 && bytes.size() >= 2 && bytes.ends_with("\r\n")) {
      bytes.resize(bytes.size() - 2);
    } else if (tail < 20) {
      bytes +=
          "\x1a"
          "AFTER.ZIP   after the end\r\n";
    } else if (tail < 25) {
      bytes += std::string("\0\0", 2);
    }
    return bytes;
  }

  std::mt19937 random_;
  std::vector<Name> pool_;
};

// A run with "/B", NOVRAK.CFG, and every file reached by its own name in
// upper case.
RunCase plain_case(std::map<std::string, std::string> files) {
  RunCase c;
  c.arguments = {"/B"};
  c.configuration_name = "NOVRAK.CFG";
  c.configuration_file = "NOVRAK.CFG";
  for (const auto& [host, bytes] : files) c.names[m::upper_case(host)] = host;
  c.files = std::move(files);
  return c;
}

// Cases where a plain lookup and a faster one may part, each also checked
// against the outcome the rules give.
TEST(Differential, NamedCasesAgreeWithTheModel) {
  const struct {
    const char* name;
    std::map<std::string, std::string> files;
    const char* new_files;
  } cases[] = {
      // Names are compared whole: TOOL040.ZIP shares GAME993.ZIP's 16-bit
      // CRC, GAME993.ZIQ all but its last byte.
      {"names compared whole",
       {{"NOVRAK.CFG", "/ADDLIST=L.LST\r\n"},
        {"UPLOADS.DIR", "GAME993.ZIP\r\n"},
        {"L.LST", "TOOL040.ZIP\r\nGAME993.ZIQ\r\nGAME993.ZIP\r\nTOOL040.ZIP\r\n"}},
       "TOOL040.ZIP\r\nGAME993.ZIQ\r\n"},
      // A short dotted name ends at its blank, so both layouts give one key
      // and text one blank after the name is no part of it.
      {"short dotted names in both layouts",
       {{"NOVRAK.CFG", "/ADDLIST=L.LST\r\n"},
        {"UPLOADS.DIR", "FOO.ZIP\r\nBAR      ARC  1234\r\n"},
        {"L.LST", "FOO      ZIP  12\r\nBAR.ARC     1234\r\nFOO.ZIP 987\r\nNEW.ZIP 12\r\n"}},
       "NEW.ZIP 12\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunCase run_case = plain_case(c.files);
    EXPECT_TRUE(agree(run_case, c.name));
    const m::RunOutcome outcome =
        m::run("NOVRAK.CFG", c.files.at("NOVRAK.CFG"),
               [&](const std::string& name) -> std::optional<std::string> {
                 const auto it = c.files.find(name);
                 if (it == c.files.end()) return std::nullopt;
                 return it->second;
               });
    EXPECT_EQ(outcome.new_files, c.new_files);
  }
}

// Line ends split across the reader's blocks, whatever their size: each
// boundary of 512 bytes to 128 KiB falls between the two bytes of a pair.
TEST(Differential, LineEndsAcrossBlockBoundaries) {
  const std::string pairs[] = {
      "\r\n", "\n\r", "\r\r", std::string("\r\0", 2), "\n\n", std::string("\0\r", 2),
      "\r\n", "\n\r", "A\r",
  };
  std::string list;
  int serial = 0;
  auto line = [&] {
    list += "F" + std::to_string(10000 + serial % 3000) + ".ZIP  " +
            std::string(static_cast<std::size_t>(serial % 37), 'd') + "\r\n";
    ++serial;
  };
  std::size_t boundary = 512;
  for (const std::string& pair : pairs) {
    while (list.size() + 80 < boundary) line();
    const std::string name = "G" + std::to_string(boundary) + ".ZIP ";
    list += name + std::string(boundary - 1 - list.size() - name.size(), 'x') + pair;
    boundary *= 2;
  }
  while (list.size() + 80 < boundary) line();
  list += std::string(boundary - 1 - list.size(), 'x') + "\r\x1a" + "AFTER.ZIP\r\n";
  const RunCase c = plain_case({{"NOVRAK.CFG", "/ADDLIST=L.LST\r\n"},
                                {"UPLOADS.DIR", list.substr(0, 700)},
                                {"L.LST", list}});
  EXPECT_TRUE(agree(c, "block boundaries"));
}

// Lists of several of the reader's largest blocks, mostly entries and
// descriptions with CR LF, with every kind of odd line among them and where
// the blocks meet: the lines the reading threads take ahead and those read
// one by one make the same run. The second list is read from column 3, the
// third ends at a Ctrl-Z.
TEST(Differential, ListsOfManyBlocksWithOddLines) {
  const std::string odd[] = {"\n",           "\r",  std::string(1, '\0'), "\n\r",
                             "\r\r\n",       "x\n", "NUL\0L.ZIP\r\n",     "LF.ZIP\nX\r\n",
                             "lower.zip\r\n"};
  std::mt19937 random(99);
  const auto make_list = [&](std::size_t size, const std::string& indent) {
    std::string list;
    while (list.size() < size) {
      const unsigned kind = random() % 40;
      if (kind < 22) {
        list += indent + "F" + std::to_string(10000 + random() % 20000) + ".ZIP  " +
                std::string(random() % 50, 'd') + "\r\n";
      } else if (kind < 36) {
        list += indent + "| " + std::string(random() % 60, 'c') + "\r\n";
      } else {
        list += odd[random() % std::size(odd)];
      }
    }
    return list;
  };
  std::string third = make_list(300000, "");
  third[280000] = '\x1a';
  const RunCase c =
      plain_case({{"NOVRAK.CFG",
                   "/ADDLIST=A.LST\r\n/DIRSTARTCOL=3\r\n/ADDLIST=B.LST\r\n/DIRSTARTCOL=1\r\n"
                   "/ADDLIST=C.LST\r\n"},
                  {"UPLOADS.DIR", make_list(200000, "")},
                  {"A.LST", make_list(600000, "")},
                  {"B.LST", make_list(400000, "  ")},
                  {"C.LST", third}});
  EXPECT_TRUE(agree(c, "many blocks"));
}

// The list table grows past 200 lists; the 205th is compared like the first.
TEST(Differential, MoreThanTwoHundredLists) {
  std::map<std::string, std::string> files = {{"UPLOADS.DIR", "OLD.ZIP\r\n"}};
  std::string configuration;
  for (int i = 1; i <= 205; ++i) {
    const std::string name = "L" + std::to_string(i) + ".LST";
    configuration += "/ADDLIST=" + name + "\r\n/HEADER=LIST " + std::to_string(i) + "\r\n";
    files[name] =
        "OLD.ZIP\r\nNEW" + std::to_string(i) + ".ZIP\r\nNEW" + std::to_string(i % 7) + ".ZIP\r\n";
  }
  files["NOVRAK.CFG"] = configuration;
  // The console of so many passes meets the fault shown by
  // StreamOutputDoesNotDependOnTheScreenCursor; the files and counts do not.
  const RunCase c = plain_case(files);
  EXPECT_TRUE(agree(c, "205 lists", Compare::kFilesAndCounts));
}

// The line counter counts on past 32767, shown in full.
TEST(Differential, LineCounterNeverWraps) {
  std::string list;
  for (int i = 0; i < 32770; ++i) list += "| description\r\n";
  list += "LAST.ZIP\r\n";
  const RunCase c =
      plain_case({{"NOVRAK.CFG", "/ADDLIST=L.LST\r\n"}, {"UPLOADS.DIR", ""}, {"L.LST", list}});
  EXPECT_TRUE(agree(c, "32771 lines"));
}

// In stream mode the console writes nothing for the screen cursor, which
// stays where it was at start: every pass writes its counters right after
// the list's path on the same stream line, however many passes came before.
// The mended rule for a row without room (end the line, counter in column 2)
// is about the screen row and must not put a line end into the stream.
using DifferentialRegression = NovrakRun;

TEST_F(DifferentialRegression, StreamOutputDoesNotDependOnTheScreenCursor) {
  std::string configuration;
  for (int i = 1; i <= 80; ++i) {
    configuration += "/ADDLIST=L" + std::to_string(i) + ".LST\n";
    put("L" + std::to_string(i) + ".LST", "A" + std::to_string(i) + ".ZIP\n");
  }
  put("NOVRAK.CFG", configuration);
  put("UPLOADS.DIR", "OLD.ZIP\n");
  const ProcessResult result = run({"/B"});
  // The master pass and 78 lists come before list 79.
  EXPECT_NE(result.output.find("\r\nProcessing BBS list L79.LST 1   # new 1 \r\n"),
            std::string::npos)
      << printable(result.output.substr(result.output.find("L78.LST")));
  EXPECT_EQ(result.output.find("LST\r\n"), std::string::npos);
  EXPECT_EQ(result.exit_status, 0);
}

TEST(Differential, GeneratedRunsAgreeWithTheModel) {
  // NOVRAK_DIFFERENTIAL_RUNS=n runs more cases for a longer search.
  const char* runs = std::getenv("NOVRAK_DIFFERENTIAL_RUNS");
  const int kRuns = runs != nullptr ? std::atoi(runs) : 200;
  int failures = 0;
  for (int i = 0; i < kRuns && failures < 3; ++i) {
    const std::uint32_t seed = 1000 + static_cast<std::uint32_t>(i);
    Generator generator(seed);
    if (!agree(generator.make(), "seed " + std::to_string(seed))) ++failures;
  }
}

}  // namespace
}  // namespace novrak::testing
