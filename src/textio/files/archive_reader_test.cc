/*
 * Checks ArchiveReader and member_matches against archives that make_archive builds in memory.
 * BytesFile serves those bytes as a ReadableFile that can bring short reads, fail at a chosen read
 * or refuse to move, so the same content is read both with seeking and as a stream. open_archive
 * hands such a file to ArchiveReader::open, members_of walks the reader to its end, and failure_of
 * turns a raised Failure into a value to compare. Tests that expect no archive call open
 * themselves, because they go on to read the file it leaves behind.
 */
#include "textio/files/archive_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "failure/failure.h"
#include "support/archive_maker.h"

namespace novrak {
namespace {

using testing::ArchiveFormat;
using testing::ArchiveMember;
using testing::make_archive;
using Kind = ArchiveMember::Kind;

// A file of given bytes whose reads bring at most `chunk` bytes each, the
// `failing_read`th of them (from 1) failing with 57; one that can move in it
// unless `can_move` is false.
class BytesFile : public ReadableFile {
 public:
  // With `failing_read` at 0 no read fails, since the count is already 1 when the first read
  // compares it.
  explicit BytesFile(std::string bytes, std::size_t chunk = 1 << 20, int failing_read = 0,
                     bool can_move = true)
      : bytes_(std::move(bytes)), chunk_(chunk), failing_read_(failing_read), can_move_(can_move) {}

  std::size_t read(char* buffer, std::size_t size) override {
    // A failing read counts but leaves `position_` alone, so the read after it brings the bytes
    // this one would have brought.
    if (++reads_ == failing_read_) raise_failure(FailureCode::kDeviceIoError);
    // At the end of the bytes the last term is 0, and the 0 returned is what all_bytes takes for
    // the end of the file.
    const std::size_t n = std::min({size, chunk_, bytes_.size() - position_});
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
  }
  void close() override { closed_ = true; }
  // An offset from the end is added to the size: -10 in a file of 100 bytes goes to 90. The end
  // itself is a valid place, anything beyond it or before the start is not, and a refused seek
  // leaves the position where it was.
  std::optional<std::uint64_t> seek(std::int64_t offset, SeekFrom from) override {
    if (!can_move_) return std::nullopt;
    const std::int64_t position =
        from == SeekFrom::kFromStart ? offset : static_cast<std::int64_t>(bytes_.size()) + offset;
    if (position < 0 || position > static_cast<std::int64_t>(bytes_.size())) return std::nullopt;
    position_ = static_cast<std::size_t>(position);
    return position_;
  }
  bool may_wait() const override { return false; }
  FileIdentity identity() const override { return {}; }

 private:
  std::string bytes_;
  std::size_t chunk_;
  int failing_read_;
  bool can_move_;
  int reads_ = 0;
  std::size_t position_ = 0;
  bool closed_ = false;
};

// Reads until a read brings 0 bytes, so short reads do no harm; a Failure passes through to the
// caller and the bytes read so far are lost.
std::string all_bytes(ReadableFile& file) {
  std::string bytes;
  // Smaller than kTextProbeSize, so a member's first 4096 bytes are asked for in several reads.
  char buffer[1000];
  while (const std::size_t n = file.read(buffer, sizeof buffer)) bytes.append(buffer, n);
  return bytes;
}

using Members = std::vector<std::pair<std::string, std::string>>;

// The text members `archive` gives, by name and content.
Members members_of(ArchiveReader& archive, std::string_view pattern = "") {
  Members members;
  while (archive.next_member(pattern)) {
    // Each member has to be read whole before the loop goes on, because next_member ends the life
    // of its file.
    members.emplace_back(archive.member_name(), all_bytes(*archive.member_file()));
  }
  return members;
}

// When the result is null the file is gone with this function's local pointer, so this serves only
// tests that expect an archive.
std::unique_ptr<ArchiveReader> open_archive(std::string bytes, std::string_view name = "C:\\IN\\A",
                                            bool can_move = true) {
  std::unique_ptr<ReadableFile> file =
      std::make_unique<BytesFile>(std::move(bytes), 1 << 20, 0, can_move);
  return ArchiveReader::open(file, name);
}

// The code and detail of the failure `action` raises, none when it raises none.
template <typename Action>
std::optional<std::pair<int, std::string>> failure_of(Action&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    // The detail is copied into a string, as the failure may not outlive the handler.
    return std::pair{failure.number(), std::string(failure.detail())};
  }
  return std::nullopt;
}

const std::string kFiles = "A.ZIP  first list\r\nB.ZIP  more\r\n";
const std::string kOther = "C.ZIP  second list\r\n";

// The single-file formats are expected to hold just the first of the two members, named after the
// file: ALLFILES.GZ gives ALLFILES, while LIST.DAT has no compression suffix to lose and stays
// whole.
TEST(ArchiveReader, EachFormatGivesItsTextMembersInOrder) {
  const std::vector<ArchiveMember> two = {{"FILES.BBS", kFiles}, {"other.lst", kOther}};
  const struct {
    const char* what;
    ArchiveFormat format;
    std::string name;
    Members members;
  } cases[] = {
      {"zip",
       ArchiveFormat::kZip,
       "C:\\IN\\NIGHT.ZIP",
       {{"FILES.BBS", kFiles}, {"other.lst", kOther}}},
      {"zip stored",
       ArchiveFormat::kZipStored,
       "C:\\IN\\X",
       {{"FILES.BBS", kFiles}, {"other.lst", kOther}}},
      {"tar", ArchiveFormat::kTar, "C:\\IN\\X.TAR", {{"FILES.BBS", kFiles}, {"other.lst", kOther}}},
      {"tar.gz",
       ArchiveFormat::kTarGzip,
       "C:\\IN\\X.TGZ",
       {{"FILES.BBS", kFiles}, {"other.lst", kOther}}},
      {"7-Zip, its index at its end",
       ArchiveFormat::kSevenZip,
       "C:\\IN\\X.7Z",
       {{"FILES.BBS", kFiles}, {"other.lst", kOther}}},
      {"gzip", ArchiveFormat::kGzip, "C:\\IN\\ALLFILES.GZ", {{"ALLFILES", kFiles}}},
      {"bzip2", ArchiveFormat::kBzip2, "C:\\IN\\ALLFILES.BZ2", {{"ALLFILES", kFiles}}},
      {"xz", ArchiveFormat::kXz, "C:\\IN\\ALLFILES.XZ", {{"ALLFILES", kFiles}}},
      {"gzip without its suffix", ArchiveFormat::kGzip, "C:\\IN\\LIST.DAT", {{"LIST.DAT", kFiles}}},
  };
  for (const auto& c : cases) {
    // A file that cannot move is read as a stream: 7-Zip keeps its index at
    // the end, out of a stream's reach.
    for (const bool can_move : {true, false}) {
      if (!can_move && c.format == ArchiveFormat::kSevenZip) continue;
      SCOPED_TRACE(std::string(c.what) + (can_move ? "" : ", as a stream"));
      const auto archive = open_archive(make_archive(c.format, two), c.name, can_move);
      ASSERT_NE(archive, nullptr);
      EXPECT_EQ(members_of(*archive), c.members);
      // Asking again after the end must still give false.
      EXPECT_FALSE(archive->next_member(""));
    }
  }
}

// An archive whose index lies far beyond its first bytes is told all the same.
TEST(ArchiveReader, LargeArchivesAreToldByMovingInThem) {
  // The multiplication scatters the numbers (X0, X63352, X58377 come first), so that the lines
  // compress less well than a plain count and the archive stays large.
  std::string lines;
  while (lines.size() < 400000)
    lines += "X" + std::to_string(lines.size() * 7919 % 100003) + ".ZIP\r\n";
  for (const ArchiveFormat format : {ArchiveFormat::kSevenZip, ArchiveFormat::kZip}) {
    SCOPED_TRACE(static_cast<int>(format));
    const auto archive = open_archive(make_archive(format, {{"BIG.LST", lines}}));
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(members_of(*archive), (Members{{"BIG.LST", lines}}));
  }
}

TEST(ArchiveReader, PassesOverDirectoriesLinksAndBinaries) {
  std::string late_nul(5000, 'x');
  late_nul[4500] = '\0';
  // The NUL is byte 4095 counted from 0, the last one the probe sees, so this member is binary;
  // the one at 4500 in `late_nul` lies past the probe and leaves its member text.
  const std::string early_nul = std::string(4095, 'x') + '\0';
  const auto archive = open_archive(
      make_archive(ArchiveFormat::kTar, {{"SUB/", "", Kind::kDirectory},
                                         {"SUB/DEEP/LIST.TXT", kFiles},
                                         {"LINK.BBS", "SUB/DEEP/LIST.TXT", Kind::kSymlink},
                                         {"BIN.EXE", early_nul},
                                         {"LATE.TXT", late_nul},
                                         {"EMPTY.TXT", ""}}));
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(members_of(*archive),
            (Members{{"SUB\\DEEP\\LIST.TXT", kFiles}, {"LATE.TXT", late_nul}, {"EMPTY.TXT", ""}}));
}

TEST(ArchiveReader, AMemberPatternSelectsByTheWholeStoredPath) {
  const std::string zip =
      make_archive(ArchiveFormat::kZip,
                   {{"FILES.BBS", kFiles}, {"sub/files.bbs", kOther}, {"OTHER.LST", kOther}});
  const struct {
    std::string pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"FILES.BBS", {"FILES.BBS"}},
      {"SUB\\FILES.BBS", {"sub\\files.bbs"}},
      {"*.BBS", {"FILES.BBS"}},
      {"*\\*.BBS", {"sub\\files.bbs"}},
      {"*", {"FILES.BBS", "OTHER.LST"}},
      {"?????.*", {"FILES.BBS", "OTHER.LST"}},
      {"NONE.TXT", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    // A reader only moves forward, so each pattern needs a fresh one.
    const auto archive = open_archive(zip);
    ASSERT_NE(archive, nullptr);
    std::vector<std::string> names;
    for (const auto& member : members_of(*archive, c.pattern)) names.push_back(member.first);
    EXPECT_EQ(names, c.names);
  }
}

TEST(ArchiveReader, PlainFilesComeBackByteForByte) {
  std::string long_list;
  while (long_list.size() < 300000)
    long_list += "X" + std::to_string(long_list.size()) + ".ZIP\r\n";
  // The PK and 1F 8B cases begin with the marks of a real archive, so the marks alone must not
  // decide. The last case is cut at 20 bytes, inside the 30 fixed bytes of a ZIP member's header.
  const std::string cases[] = {
      "",
      kFiles,
      "PK\x03\x04 looks like a ZIP, is none\r\n",
      "\x1f\x8b but no gzip stream\r\n",
      long_list,
      // A damaged first header: libarchive cannot open it, so it is a plain list.
      make_archive(ArchiveFormat::kZip, {{"FILES.BBS", kFiles}}).substr(0, 20),
  };
  for (const std::string& bytes : cases) {
    for (const bool can_move : {true, false}) {
      SCOPED_TRACE(bytes.substr(0, 40) + (can_move ? "" : ", as a stream"));
      // With reads of at most 70000 bytes the long list takes at least five. The bytes are later
      // read through `file` itself, since open may have put another object there.
      std::unique_ptr<ReadableFile> file = std::make_unique<BytesFile>(bytes, 70000, 0, can_move);
      EXPECT_EQ(ArchiveReader::open(file, "C:\\LIST.TXT"), nullptr);
      EXPECT_EQ(all_bytes(*file), bytes);
    }
  }
}

TEST(ArchiveReader, TheFirstReadsFailureComesWithTheFirstRead) {
  std::unique_ptr<ReadableFile> file = std::make_unique<BytesFile>(kFiles, 1 << 20, 1);
  EXPECT_EQ(ArchiveReader::open(file, "C:\\LIST.TXT"), nullptr);
  char buffer[100];
  // The failure met while open looked at the file is raised here, by the caller's own first read.
  EXPECT_EQ(failure_of([&] { file->read(buffer, sizeof buffer); }),
            (std::pair<int, std::string>{57, ""}));
  // The failure is raised once and costs no bytes: all 32 of kFiles fit the buffer and come in one
  // read.
  EXPECT_EQ(file->read(buffer, sizeof buffer), kFiles.size());
}

TEST(ArchiveReader, DamageIsFailure57InLibarchivesWords) {
  const std::string lines = [] {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "F" + std::to_string(i) + ".ZIP  a file\r\n";
    return text;
  }();
  const std::string stored =
      make_archive(ArchiveFormat::kZipStored, {{"FILES.BBS", lines}, {"B.LST", kOther}});
  std::string bad_checksum = stored;
  // Stored members keep their bytes as they are, so the text can be found in the archive; one
  // changed letter keeps every size right and breaks only the checksum.
  bad_checksum[bad_checksum.find("F1000.ZIP")] = 'G';
  const std::string deflated =
      make_archive(ArchiveFormat::kZip, {{"FILES.BBS", lines}, {"B.LST", kOther}});
  // The cut two bytes into the first "B.LST" falls in the second member's header, behind the whole
  // data of the first, hence one good member.
  const struct {
    const char* what;
    std::string bytes;
    std::size_t good_members;  // read whole before the damage
  } cases[] = {
      {"bad checksum", bad_checksum, 0},
      {"truncated in the data", deflated.substr(0, deflated.size() / 3), 0},
      {"truncated in the second header", stored.substr(0, stored.find("B.LST") + 2), 1},
      {"encrypted", make_archive(ArchiveFormat::kZipEncrypted, {{"FILES.BBS", lines}}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto archive = open_archive(c.bytes);
    ASSERT_NE(archive, nullptr);
    std::size_t whole = 0;
    // Damage may show in next_member or while a member is read, so both run inside the action.
    // all_bytes raises before `whole` is raised, which keeps a damaged member out of the count.
    const auto failure = failure_of([&] {
      while (archive->next_member("")) {
        all_bytes(*archive->member_file());
        ++whole;
      }
    });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->first, 57);
    // The wording is libarchive's own, so only its presence is checked.
    EXPECT_NE(failure->second, "");
    EXPECT_EQ(whole, c.good_members);
  }
}

TEST(MemberMatches, ComparesComponentsWithoutRegardToCase) {
  // Both sides need the same number of components: "SUB\*" does not match "SUB". '?' takes exactly
  // one character, '*' also none, and text left over fails the match: "*A*B" cannot account for
  // the "zz" in xxAyyBzz.
  const struct {
    const char* pattern;
    const char* member;
    bool matches;
  } cases[] = {
      {"FILES.BBS", "files.bbs", true},
      {"FILES.BBS", "FILES.BB", false},
      {"*.BBS", "FILES.BBS", true},
      {"*.BBS", "SUB\\FILES.BBS", false},
      {"SUB\\*", "sub\\x", true},
      {"SUB\\*", "SUB", false},
      {"*", "", true},
      {"F?LES.*", "FILES.BBS", true},
      {"F?LES.*", "FLES.BBS", false},
      {"*A*B*", "xxAyyBzz", true},
      {"*A*B", "xxAyyBzz", false},
      {"LONG NAME.TXT", "Long Name.txt", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(member_matches(c.pattern, c.member), c.matches) << c.pattern << " " << c.member;
  }
}

}  // namespace
}  // namespace novrak
