// End-to-end runs over BBS lists that come in archives, made here by
// libarchive's writer (and by zip where it is installed): each run's
// new-files list is compared with the one the same lists give unpacked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "novrak_run.h"
#include "support/archive_maker.h"

namespace novrak::testing {
namespace {

using Kind = ArchiveMember::Kind;

const std::string kFiles = crlf("A.ZIP  first list\nOLD.ZIP  in the master\nB.ZIP  more\n");
const std::string kOther = crlf("C.ZIP  second list\nA.ZIP  seen before\n");
const std::string kDeep = crlf("D.ZIP  deep in the tree\n");
const std::string kDay = crlf("E.ZIP  the day board\n");
const std::string kBinary = std::string("MZ\x90\0\x03\0\0\0", 8) + "A.ZIP\r\n";

class Archives : public NovrakRun {
 protected:
  void SetUp() override {
    put("UPLOADS.DIR", "OLD.ZIP  in the master\n");
    put_bytes("UNPACKED/FILES.BBS", kFiles);
    put_bytes("UNPACKED/OTHER.LST", kOther);
    put_bytes("UNPACKED/DEEP.TXT", kDeep);
    put_bytes("UNPACKED/DAY.BBS", kDay);
    archive("IN/NIGHTOWL.ZIP", ArchiveFormat::kZip,
            {{"FILES.BBS", kFiles}, {"BIN.EXE", kBinary}, {"other.lst", kOther}});
  }

  void archive(const std::string& name, ArchiveFormat format,
               const std::vector<ArchiveMember>& members) const {
    put_bytes(name, make_archive(format, members));
  }

  // Runs `configuration`, then `unpacked` on the same board, and expects the
  // same new-files list of both. Returns the first run.
  ProcessResult run_as_unpacked(const std::string& configuration,
                                const std::string& unpacked) const {
    put("NOVRAK.CFG", configuration);
    const ProcessResult result = run({"/B"});
    const std::optional<std::string> new_files = file("NEWFILES.DIR");
    put("NOVRAK.CFG", unpacked);
    const ProcessResult plain = run({"/B"});
    EXPECT_EQ(plain.exit_status, 0) << plain.output << plain.errors;
    EXPECT_EQ(new_files, file("NEWFILES.DIR"));
    return result;
  }
};

TEST_F(Archives, ZipWithTwoListsAndABinaryMember) {
  const ProcessResult result = run_as_unpacked("/ADDLIST=IN\\NIGHTOWL.ZIP\n/HEADER=Night Owl\n",
                                               "/ADDLIST=UNPACKED\\FILES.BBS\n/HEADER=Night Owl\n"
                                               "/ADDLIST=UNPACKED\\OTHER.LST\n/HEADER=Night Owl\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_TRUE(result.output.ends_with(
      "Indexing UPLOADS.DIR 1 \r\n"
      "Processing BBS list C:\\IN\\NIGHTOWL.ZIP\\FILES.BBS 1  2  3   # new 2 \r\n"
      "Processing BBS list C:\\IN\\NIGHTOWL.ZIP\\other.lst 1  2   # new 1 \r\n"))
      << result.output;
  EXPECT_EQ(file("NEWFILES.DIR"),
            crlf(" NIGHT OWL\nA.ZIP  first list\nB.ZIP  more\n NIGHT OWL\nC.ZIP  second list\n"));
}

TEST_F(Archives, ListsReadAsTheirUnpackedFiles) {
  archive("IN/DAYOWL.ZIP", ArchiveFormat::kZip, {{"DAY.BBS", kDay}, {"NOTES.TXT", kOther}});
  archive("IN/TREE.ZIP", ArchiveFormat::kZip,
          {{"SUB/", "", Kind::kDirectory},
           {"SUB/DEEP/", "", Kind::kDirectory},
           {"SUB/DEEP/DEEP.TXT", kDeep}});
  archive("IN/ALLFILES.GZ", ArchiveFormat::kGzip, {{"data", kFiles}});
  archive("IN/ALLFILES.TXZ", ArchiveFormat::kXz, {{"data", kOther}});
  archive("IN/LISTS.TGZ", ArchiveFormat::kTarGzip, {{"./FILES.BBS", kFiles}, {"./DAY.BBS", kDay}});
  archive("IN/EMPTY.ZIP", ArchiveFormat::kZip, {});
  archive("IN/LISTS.7Z", ArchiveFormat::kSevenZip, {{"FILES.BBS", kFiles}, {"NEW/DAY.BBS", kDay}});
  // Archives are told by their content, whatever their names say.
  archive("IN/FILES.LST", ArchiveFormat::kTar, {{"OTHER.LST", kOther}});
  put_bytes("IN/PLAIN.ZIP", kDay);
  // No free tool writes LZH: the fixture is made by the script beside it.
  const std::optional<std::string> lzh =
      read_file(NOVRAK_SOURCE_DIR "/tests/fixtures/archives/NIGHTOWL.LZH");
  ASSERT_TRUE(lzh.has_value());
  put_bytes("IN/NIGHTOWL.LZH", *lzh);
  const struct {
    const char* what;
    const char* configuration;
    const char* unpacked;
    const char* console;
  } cases[] = {
      {"a member named, without regard to case", "/ADDLIST=IN\\NIGHTOWL.ZIP\\Other.Lst\n",
       "/ADDLIST=UNPACKED\\OTHER.LST\n", "C:\\IN\\NIGHTOWL.ZIP\\other.lst 1  2   # new 2 \r\n"},
      {"a pattern inside archives", "/ADDLIST=IN\\*.ZIP\\*.BBS\n/HEADER=Boards\n",
       "/ADDLIST=UNPACKED\\DAY.BBS\n/HEADER=Boards\n/ADDLIST=UNPACKED\\FILES.BBS\n/HEADER=Boards\n",
       "C:\\IN\\DAYOWL.ZIP\\DAY.BBS 1   # new 1 \r\n"
       "Processing BBS list C:\\IN\\NIGHTOWL.ZIP\\FILES.BBS 1  2  3   # new 2 \r\n"},
      {"a nested directory", "/ADDLIST=IN\\TREE.ZIP\n", "/ADDLIST=UNPACKED\\DEEP.TXT\n",
       "C:\\IN\\TREE.ZIP\\SUB\\DEEP\\DEEP.TXT 1   # new 1 \r\n"},
      {"a gzip'd list", "/ADDLIST=IN\\ALLFILES.GZ\n", "/ADDLIST=UNPACKED\\FILES.BBS\n",
       "C:\\IN\\ALLFILES.GZ\\ALLFILES 1  2  3   # new 2 \r\n"},
      {"an xz'd list with another suffix", "/ADDLIST=IN\\ALLFILES.TXZ\n",
       "/ADDLIST=UNPACKED\\OTHER.LST\n", "C:\\IN\\ALLFILES.TXZ\\ALLFILES.TXZ 1  2   # new 2 \r\n"},
      {"a compressed tar", "/ADDLIST=IN\\LISTS.TGZ\n/DIRSTARTCOL=3\n",
       "/ADDLIST=UNPACKED\\FILES.BBS\n/DIRSTARTCOL=3\n/ADDLIST=UNPACKED\\DAY.BBS\n/DIRSTARTCOL=3\n",
       "C:\\IN\\LISTS.TGZ\\DAY.BBS 1   # new 0 \r\n"},
      {"an archive by its content", "/ADDLIST=IN\\FILES.LST\n", "/ADDLIST=UNPACKED\\OTHER.LST\n",
       "C:\\IN\\FILES.LST\\OTHER.LST 1  2   # new 2 \r\n"},
      {"a 7-Zip archive, its index at its end", "/ADDLIST=IN\\LISTS.7Z\n",
       "/ADDLIST=UNPACKED\\FILES.BBS\n/ADDLIST=UNPACKED\\DAY.BBS\n",
       "C:\\IN\\LISTS.7Z\\NEW\\DAY.BBS 1   # new 1 \r\n"},
      {"an LZH archive", "/ADDLIST=IN\\NIGHTOWL.LZH\n",
       "/ADDLIST=UNPACKED\\FILES.BBS\n/ADDLIST=UNPACKED\\OTHER.LST\n",
       "C:\\IN\\NIGHTOWL.LZH\\OTHER.LST 1  2   # new 1 \r\n"},
      {"a plain list by its content", "/ADDLIST=IN\\PLAIN.ZIP\n", "/ADDLIST=UNPACKED\\DAY.BBS\n",
       "IN\\PLAIN.ZIP 1   # new 1 \r\n"},
      {"an empty archive", "/ADDLIST=IN\\EMPTY.ZIP\n/HEADER=Nothing\n/ADDLIST=IN\\TREE.ZIP\n",
       "/ADDLIST=UNPACKED\\DEEP.TXT\n",
       "IN\\EMPTY.ZIP holds no lists\r\n"
       "Processing BBS list C:\\IN\\TREE.ZIP\\SUB\\DEEP\\DEEP.TXT 1   # new 1 \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProcessResult result = run_as_unpacked(c.configuration, c.unpacked);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_TRUE(result.output.ends_with(std::string("Processing BBS list ") + c.console))
        << result.output;
  }
}

TEST_F(Archives, ZipWrittenByZipToAPipe) {
  if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip is not installed";
  // Written to a pipe, zip follows each member's data with a descriptor that
  // holds its sizes and checksum.
  const std::string command =
      "cd '" + path("UNPACKED") + "' && cat FILES.BBS | zip -q - - > ../PIPED.ZIP";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const ProcessResult result =
      run_as_unpacked("/ADDLIST=PIPED.ZIP\n", "/ADDLIST=UNPACKED\\FILES.BBS\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(
      result.output.ends_with("Processing BBS list C:\\PIPED.ZIP\\- 1  2  3   # new 2 \r\n"))
      << result.output;
}

// A member named but not there is a list not found; a pattern of members
// that matches none finds no lists, as an empty archive does. (A pattern
// over archives matches only those that hold a member it matches.)
TEST_F(Archives, MemberNamedButAbsentIsSkipped) {
  put("NOVRAK.CFG",
      "/ADDLIST=IN\\NIGHTOWL.ZIP\\NONE.BBS\n/HEADER=None\n"
      "/ADDLIST=IN\\NIGHTOWL.ZIP\\*.DIR\n/HEADER=None\n"
      "/ADDLIST=IN\\NIGHTOWL.ZIP\\FILES.BBS\n");
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_TRUE(result.output.ends_with(
      "Processing BBS list IN\\NIGHTOWL.ZIP\\NONE.BBS not found - skipping\r\n"
      "Processing BBS list IN\\NIGHTOWL.ZIP\\*.DIR holds no lists\r\n"
      "Processing BBS list C:\\IN\\NIGHTOWL.ZIP\\FILES.BBS 1  2  3   # new 2 \r\n"))
      << result.output;
  EXPECT_EQ(result.errors,
            "novrak: IN\\NIGHTOWL.ZIP\\NONE.BBS: File not found (error 53), skipped\n");
  EXPECT_EQ(file("NEWFILES.DIR"), crlf("A.ZIP  first list\nB.ZIP  more\n"));
}

TEST_F(Archives, ArchiveCutInAHeaderKeepsWhatWasRead) {
  const std::string zip =
      make_archive(ArchiveFormat::kZipStored, {{"FILES.BBS", kFiles}, {"OTHER.LST", kOther}});
  put_bytes("CUT.ZIP", zip.substr(0, zip.find("OTHER.LST") - 10));
  put("NOVRAK.CFG", "/ADDLIST=CUT.ZIP\n/ADDLIST=UNPACKED\\DEEP.TXT\n");
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_TRUE(
      result.output.ends_with("Processing BBS list C:\\CUT.ZIP\\FILES.BBS 1  2  3   # new 2 \r\n"
                              "Processing BBS list C:\\CUT.ZIP damaged - skipping the rest\r\n"
                              "Processing BBS list UNPACKED\\DEEP.TXT 1   # new 1 \r\n"))
      << result.output;
  // One line, with libarchive's own words after the archive's name.
  EXPECT_TRUE(
      result.errors.starts_with("novrak: error 57 (Device I/O error) while reading C:\\CUT.ZIP: "))
      << result.errors;
  EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1);
  EXPECT_EQ(file("NEWFILES.DIR"),
            crlf("A.ZIP  first list\nB.ZIP  more\nD.ZIP  deep in the tree\n"));
}

// A member that cannot be read to its end is cut short: what was read
// stays, the run goes on with the next list, and one line on standard error
// names the archive, the member and libarchive's words for the damage.
TEST_F(Archives, DamagedMembersAreCutShort) {
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += "F" + std::to_string(1000 + i) + ".ZIP  a file\r\n";
  put_bytes("UNPACKED/LONG.LST", lines);
  put("NOVRAK.CFG", "/ADDLIST=UNPACKED\\LONG.LST\n");
  ASSERT_EQ(run({"/B"}).exit_status, 0);
  const std::string unpacked = *file("NEWFILES.DIR");
  const std::string deflated = make_archive(ArchiveFormat::kZip, {{"FILES.BBS", lines}});
  struct Case {
    const char* what;
    std::string archive;
    bool whole;            // every entry was read before the damage showed
    std::string unpacked;  // what the list gives unpacked, damage included
  };
  std::vector<Case> cases = {
      {"truncated in the data", deflated.substr(0, deflated.size() / 2), false, unpacked},
      {"encrypted", make_archive(ArchiveFormat::kZipEncrypted, {{"FILES.BBS", lines}}), false,
       unpacked},
  };
  // A stored member whose sizes stand in its header, as zip writes a file it
  // can seek in: the checksum is found wrong at the member's end.
  if (std::system("command -v zip >/dev/null 2>&1") == 0) {
    put_bytes("STORE/FILES.BBS", lines);
    const std::string command = "cd '" + path("STORE") + "' && zip -q -0 ../STORED.ZIP FILES.BBS";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string bad_checksum = *file("STORED.ZIP");
    const std::size_t data = bad_checksum.find(lines.substr(0, 40));
    const std::size_t damage = bad_checksum.find("a file", data + 20000);
    bad_checksum[damage] = 'A';      // a description, not a name
    std::string damaged = unpacked;  // every entry is new, written as it stands
    damaged[damage - data] = 'A';
    cases.push_back({"a bad checksum", bad_checksum, true, damaged});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put_bytes("DAMAGED.ZIP", c.archive);
    put("NOVRAK.CFG", "/ADDLIST=DAMAGED.ZIP\n/ADDLIST=UNPACKED\\DEEP.TXT\n");
    const ProcessResult result = run({"/B"});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_NE(result.output.find("Processing BBS list C:\\DAMAGED.ZIP\\FILES.BBS"),
              std::string::npos)
        << result.output;
    EXPECT_TRUE(result.output.ends_with("Processing BBS list UNPACKED\\DEEP.TXT 1   # new 1 \r\n"))
        << result.output;
    EXPECT_TRUE(result.errors.starts_with("novrak: C:\\DAMAGED.ZIP\\FILES.BBS line "))
        << result.errors;
    EXPECT_NE(result.errors.find(": Device I/O error (error 57: "), std::string::npos)
        << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    // Compared by sizes and prefixes: the lists are too long to print.
    const std::string new_files = *file("NEWFILES.DIR");
    const std::string deep = crlf("D.ZIP  deep in the tree\n");
    ASSERT_TRUE(new_files.ends_with(deep));
    const std::string read = new_files.substr(0, new_files.size() - deep.size());
    EXPECT_TRUE(c.unpacked.starts_with(read));
    if (c.whole) {
      EXPECT_EQ(read.size(), c.unpacked.size());
    } else {
      EXPECT_LT(read.size(), c.unpacked.size());
    }
  }
}

TEST_F(Archives, NeverTheMasterListNorTheNewFilesList) {
  archive("MASTER.ZIP", ArchiveFormat::kZip, {{"UPLOADS.DIR", kFiles}});
  const struct {
    const char* configuration;
    int exit_status;
    const char* errors;
  } cases[] = {
      // The master list is read as the bytes it holds: no name in them is an entry.
      {"/MASTERLIST=MASTER.ZIP\n/ADDLIST=UNPACKED\\FILES.BBS\n", 0, ""},
      {"/MASTERLIST=MASTER.ZIP\\UPLOADS.DIR\n", 1,
       "novrak: MASTER.ZIP\\UPLOADS.DIR: Path not found (error 76), missing master file list\n"},
      {"/OUTFILE=MASTER.ZIP\\NEWFILES.DIR\n", 1,
       "novrak: error 64 (Bad file name) while opening MASTER.ZIP\\NEWFILES.DIR\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.configuration);
    std::filesystem::remove(path("NEWFILES.DIR"));
    put("NOVRAK.CFG", c.configuration);
    const ProcessResult result = run({"/B"});
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(result.errors, c.errors);
  }
  put("NOVRAK.CFG", cases[0].configuration);
  run({"/B"});
  EXPECT_EQ(file("NEWFILES.DIR"), kFiles);
}

// An archive a list is read from is never replaced by the new-files list.
TEST_F(Archives, TheNewFilesListNeverReplacesAnArchiveReadFrom) {
  const std::string zip = *file("IN/NIGHTOWL.ZIP");
  const struct {
    const char* configuration;
    const char* errors;
  } cases[] = {
      {"/ADDLIST=IN\\NIGHTOWL.ZIP\\FILES.BBS\n/OUTFILE=IN\\NIGHTOWL.ZIP\n",
       "novrak: error 55 (File already open) while opening IN\\NIGHTOWL.ZIP\n"},
      {"/ADDLIST=IN\\*.ZIP\\*.BBS\n/OUTFILE=IN\\NIGHTOWL.ZIP\n",
       "novrak: error 55 (File already open) while opening IN\\NIGHTOWL.ZIP, matched by the "
       "pattern IN\\*.ZIP\\*.BBS of NOVRAK.CFG line 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.configuration);
    put("NOVRAK.CFG", c.configuration);
    const ProcessResult result = run({"/B"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(file("IN/NIGHTOWL.ZIP"), zip);
  }
}

TEST_F(Archives, CheckCountsMembersAndReportsDamage) {
  const std::string zip =
      make_archive(ArchiveFormat::kZipStored, {{"FILES.BBS", kFiles}, {"OTHER.LST", kOther}});
  put_bytes("CUT.ZIP", zip.substr(0, zip.find("OTHER.LST") - 10));
  archive("IN/EMPTY.ZIP", ArchiveFormat::kZip, {});
  put("NOVRAK.CFG",
      "/ADDLIST=IN\\NIGHTOWL.ZIP\n/ADDLIST=IN\\EMPTY.ZIP\n/ADDLIST=IN\\*.ZIP\\*.BBS\n"
      "/ADDLIST=CUT.ZIP\n/ADDLIST=IN\\NIGHTOWL.ZIP\\NONE.TXT\n/OUTFILE=CUT.ZIP\\NEW.DIR\n");
  const ProcessResult result = run({"--check"});
  EXPECT_EQ(result.exit_status, 1);
  // NIGHTOWL.ZIP's two lists, none in EMPTY.ZIP, one matched, CUT.ZIP's one
  // and the missing member.
  const std::string report = result.output;
  EXPECT_NE(report.find("C:\\CUT.ZIP: Device I/O error (error 57: "), std::string::npos) << report;
  EXPECT_NE(report.find("), cut short\n"), std::string::npos) << report;
  EXPECT_NE(report.find("IN\\NIGHTOWL.ZIP\\NONE.TXT: File not found (error 53), skipped\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("CUT.ZIP\\NEW.DIR: Bad file name (error 64), cannot be created\n"),
            std::string::npos)
      << report;
  EXPECT_TRUE(report.ends_with("5 lists, 3 problems\n")) << report;
}

}  // namespace
}  // namespace novrak::testing
