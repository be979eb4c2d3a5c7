/*
 * Runs the POSIX file system against real files, links and permission bits in a temporary
 * directory and compares contents, identities, listings and failure numbers. A fixture holds the
 * directory and one file system rooted in it; most checks reach that file system through a
 * directory cache built just beforehand, so names match host entries whatever their case. Host
 * files are set up before the call under test, since a cache answers from its snapshot. The last
 * test needs no files: it feeds errno values straight to the sorting function.
 */
#include "textio/files/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <string>
#include <tuple>

#include "support/failure_number.h"
#include "support/test_support.h"
#include "textio/files/directory_cache.h"

namespace novrak {
namespace {

using testing::file_exists;
using testing::read_file;
using testing::ScopedTempDir;
using testing::write_file;

class PosixFileSystemTest : public ::testing::Test {
 protected:
  // The whole content of the file `name` opens for reading.
  std::string read_all(const std::string& name) {
    // A fresh cache is taken for each read, so files made since the last call are found.
    std::unique_ptr<ReadableFile> file = fresh().open_for_read(resolve_name(name));
    std::string content;
    char buffer[100];
    while (true) {
      const std::size_t read = file->read(buffer, sizeof buffer);
      if (read == 0) break;
      content.append(buffer, read);
    }
    // Closing here lets a host error on close raise a failure; the destructor would close the
    // descriptor and drop the error.
    file->close();
    return content;
  }

  void write_all(const std::string& name, const std::string& bytes) {
    std::unique_ptr<WritableFile> file = fresh().open_for_write(resolve_name(name));
    // Opening for writing does not shorten the file. Without this step, "replaced" (8 bytes)
    // written over "old content" (11 bytes) would leave "replacedent".
    file->truncate();
    // A write returns fewer bytes than asked when the disk is full instead of raising, so the
    // count has to be checked.
    EXPECT_EQ(file->write(bytes.data(), bytes.size()), bytes.size());
    file->close();
  }

  // The host's files as a run sees them: DOS names matched to host names
  // through a snapshot of the directories taken now.
  FileSystem& fresh() { return caches_.emplace_back(posix_); }

  // The order of these members matters: the file system takes its root from the directory, and the
  // caches are built on the file system. Destruction runs the other way, so the caches go first.
  ScopedTempDir dir_;
  PosixFileSystem posix_{dir_.path()};
  // A deque keeps references to its elements valid when more are added at the end, so what an
  // earlier call of fresh() returned stays usable after later calls.
  std::deque<DirectoryCache> caches_;
};

TEST_F(PosixFileSystemTest, NamesFindHostEntriesWithoutRegardToCase) {
  write_file(dir_.file("uploads.dir"), "uploads");
  write_file(dir_.file("Lists/Other.lst"), "other");
  write_file(dir_.file("MY.CF"), "padded");
  // Three host files differ only in case, which takes a case-sensitive host. In byte order
  // "PICK.txt" comes before "Pick.txt" and "pick.TXT"; they are created in a different order, so
  // creation order cannot pass for the rule.
  write_file(dir_.file("pick.TXT"), "third");
  write_file(dir_.file("PICK.txt"), "first");
  write_file(dir_.file("Pick.txt"), "second");
  const struct {
    const char* name;
    const char* content;
  } cases[] = {
      {"UPLOADS.DIR", "uploads"},
      {"uploads.dir", "uploads"},
      {"C:UPLOADS.DIR", "uploads"},
      {"\\UPLOADS.DIR", "uploads"},
      {"C:\\UPLOADS.DIR", "uploads"},
      {"C:\\LISTS\\OTHER.LST", "other"},
      {"lists/other.lst", "other"},
      {"LISTS\\\\OTHER.LST", "other"},
      {"LISTS\\..\\LISTS\\.\\OTHER.LST", "other"},
      {"MY.CF ", "padded"},
      {"MY   .CF", "padded"},
      {"pick.txt", "first"},  // the smallest of the matching entries
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_all(c.name), c.content);
  }
}

TEST_F(PosixFileSystemTest, WritingCreatesTheResolvedNameOrReusesAMatch) {
  write_file(dir_.file("old.dir"), "old content");
  write_file(dir_.file("Lists/Deep/Other.lst"), "other");
  write_all("OLD.DIR", "replaced");
  write_all("new.dir", "created");
  write_all("MY.CF ", "padded");
  write_all("C:\\LISTS\\DEEP\\OTHER.LST", "deep");
  // Only the last component is missing here: "lists" and "deep" match the host's "Lists" and
  // "Deep", and the new file alone takes its upper-case resolved name, giving
  // "Lists/Deep/NEW.LST".
  write_all("lists\\\\deep\\new.lst", "deep new");
  EXPECT_EQ(read_file(dir_.file("old.dir")), "replaced");
  // The match was reused: no second file appeared under the upper-case spelling.
  EXPECT_FALSE(file_exists(dir_.file("OLD.DIR")));
  EXPECT_EQ(read_file(dir_.file("NEW.DIR")), "created");
  EXPECT_EQ(read_file(dir_.file("MY.CF")), "padded");
  EXPECT_EQ(read_file(dir_.file("Lists/Deep/Other.lst")), "deep");
  EXPECT_EQ(read_file(dir_.file("Lists/Deep/NEW.LST")), "deep new");
}

TEST_F(PosixFileSystemTest, WritingKeepsTheOldContentUntilTruncated) {
  write_file(dir_.file("OLD.DIR"), "old content");
  std::unique_ptr<WritableFile> file = fresh().open_for_write(resolve_name("OLD.DIR"));
  EXPECT_EQ(read_file(dir_.file("OLD.DIR")), "old content");
  file->truncate();
  EXPECT_EQ(read_file(dir_.file("OLD.DIR")), "");
}

TEST_F(PosixFileSystemTest, ReadingFollowsSymbolicLinks) {
  write_file(dir_.file("elsewhere/Lists/OTHER.LST"), "other");
  // A link to a device opens like a file; reading /dev/null reports the end at once, hence the
  // empty content expected below.
  ASSERT_EQ(symlink("/dev/null", dir_.file("NULL.LST").c_str()), 0);
  ASSERT_EQ(symlink("elsewhere/Lists", dir_.file("LISTS").c_str()), 0);
  EXPECT_EQ(read_all("NULL.LST"), "");
  EXPECT_EQ(read_all("lists\\other.lst"), "other");
}

TEST_F(PosixFileSystemTest, OpeningFailures) {
  write_file(dir_.file("FILE.TXT"), "x");
  write_file(dir_.file("elsewhere/X.TXT"), "x");
  std::filesystem::create_directory(dir_.file("LISTS"));
  ASSERT_EQ(symlink("NOWHERE", dir_.file("DANGLING.LST").c_str()), 0);
  ASSERT_EQ(symlink("FILE.TXT", dir_.file("LINKED.TXT").c_str()), 0);
  ASSERT_EQ(symlink("elsewhere", dir_.file("LINKDIR").c_str()), 0);
  // The target is relative to LISTS, so it reaches the same directory as the link above. It puts a
  // link at the second step of the walk, not just the first.
  ASSERT_EQ(symlink("../elsewhere", dir_.file("LISTS/LINKDIR").c_str()), 0);
  // The numbers are the failures expected for reading and for writing, 0 meaning none. Links
  // separate the two columns: "LINKDIR\NEW.TXT" is a missing file in an existing directory to a
  // reader (53), while a writer is stopped at the link itself (75).
  const struct {
    const char* name;
    int reading;
    int writing;
  } cases[] = {
      {"MISSING.TXT", 53, 0},
      {"DANGLING.LST", 53, 75},
      {"LINKED.TXT", 0, 75},
      {"LINKDIR\\X.TXT", 0, 75},
      {"LISTS\\LINKDIR\\X.TXT", 0, 75},
      {"LINKDIR\\NEW.TXT", 53, 75},
      {"LINKDIR\\", 75, 75},
      {"NODIR\\X.TXT", 76, 76},
      {"LISTS\\NODIR\\X.TXT", 76, 76},
      {"FILE.TXT\\X", 76, 76},
      {"FILE.TXT\\", 76, 76},
      {"LISTS", 75, 75},
      {"LISTS\\", 75, 75},
      {"C:\\", 75, 75},
      {"D:\\X.TXT", 68, 68},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The probe meets what the opening for writing meets, before it.
    EXPECT_EQ(failure_number([&] { fresh().probe_for_write(resolve_name(c.name)); }), c.writing);
    // Reading has to come before the opening for writing, which creates MISSING.TXT; in the other
    // order the read would find the file and the expected 53 would not come.
    EXPECT_EQ(failure_number([&] { fresh().open_for_read(resolve_name(c.name)); }), c.reading);
    EXPECT_EQ(failure_number([&] { fresh().open_for_write(resolve_name(c.name)); }), c.writing);
  }
}

TEST_F(PosixFileSystemTest, ProbeForWriteChangesNothing) {
  write_file(dir_.file("OLD.DIR"), "old content");
  fresh().probe_for_write(resolve_name("old.dir"));
  // For a missing name the probe only asks whether the directory may be written, so no file is
  // left behind.
  fresh().probe_for_write(resolve_name("NEW.DIR"));
  EXPECT_EQ(read_file(dir_.file("OLD.DIR")), "old content");
  EXPECT_FALSE(file_exists(dir_.file("NEW.DIR")));
}

TEST_F(PosixFileSystemTest, IdentifyTellsTheSameHostFileThroughAnyName) {
  write_file(dir_.file("Lists/Other.lst"), "other");
  write_file(dir_.file("UPLOADS.DIR"), "uploads");
  // An identity is the host's device and inode numbers. A hard link shares them, and a symbolic
  // link is followed to its target, so both give the identity of UPLOADS.DIR.
  ASSERT_EQ(link(dir_.file("UPLOADS.DIR").c_str(), dir_.file("HARD.DIR").c_str()), 0);
  ASSERT_EQ(symlink("UPLOADS.DIR", dir_.file("SOFT.DIR").c_str()), 0);
  ASSERT_EQ(symlink("Lists", dir_.file("LINKED").c_str()), 0);
  ASSERT_EQ(symlink("NOWHERE", dir_.file("DANGLING.DIR").c_str()), 0);
  const std::optional<FileIdentity> master = fresh().identify(resolve_name("UPLOADS.DIR"));
  ASSERT_TRUE(master.has_value());
  for (const char* name : {"uploads.dir", "C:\\UPLOADS.DIR", "HARD.DIR", "SOFT.DIR"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fresh().identify(resolve_name(name)), master);
  }
  EXPECT_EQ(fresh().identify(resolve_name("LINKED\\OTHER.LST")),
            fresh().identify(resolve_name("LISTS/OTHER.LST")));
  EXPECT_NE(fresh().identify(resolve_name("LISTS\\OTHER.LST")), master);
  // Nothing is raised for a name that reaches no file, a dangling link or another drive; the
  // answer is an empty optional.
  for (const char* name : {"MISSING.DIR", "DANGLING.DIR", "NODIR\\X", "D:\\UPLOADS.DIR"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fresh().identify(resolve_name(name)), std::nullopt);
  }
}

// An open file is the host file it opened, whatever its name reaches once
// another file is renamed over it.
TEST_F(PosixFileSystemTest, OpenFileKeepsTheIdentityItOpened) {
  write_file(dir_.file("UPLOADS.DIR"), "uploads");
  write_file(dir_.file("OTHER.LST"), "other");
  // The names already have the host's spelling, so the file system is asked directly, with no
  // snapshot that the rename below could make stale.
  const std::optional<FileIdentity> master = posix_.identify(resolve_name("UPLOADS.DIR"));
  const std::optional<FileIdentity> other = posix_.identify(resolve_name("OTHER.LST"));
  ASSERT_TRUE(master && other);
  std::unique_ptr<ReadableFile> reading = posix_.open_for_read(resolve_name("UPLOADS.DIR"));
  std::unique_ptr<WritableFile> writing = posix_.open_for_write(resolve_name("UPLOADS.DIR"));
  std::filesystem::rename(dir_.file("OTHER.LST"), dir_.file("UPLOADS.DIR"));
  EXPECT_EQ(posix_.identify(resolve_name("UPLOADS.DIR")), other);
  // Both objects took their identity from the open descriptor, so it still names the inode opened,
  // though the path now leads to the other file.
  EXPECT_EQ(reading->identity(), *master);
  EXPECT_EQ(writing->identity(), *master);
}

TEST_F(PosixFileSystemTest, ListDirectoryGivesEntriesAndTheirKinds) {
  write_file(dir_.file("Cdrom/cpm/FILES.BBS"), "x");
  write_file(dir_.file("Cdrom/A.LST"), "x");
  std::filesystem::create_directory(dir_.file("Cdrom/OLD.LST"));
  ASSERT_EQ(symlink("cpm", dir_.file("Cdrom/LINKED").c_str()), 0);
  ASSERT_EQ(symlink("A.LST", dir_.file("Cdrom/B.LST").c_str()), 0);
  // The file system marks this entry as dangling, and the listing expected through the cache
  // leaves it out.
  ASSERT_EQ(symlink("NOWHERE", dir_.file("Cdrom/DANGLING").c_str()), 0);
  ASSERT_EQ(symlink("Cdrom", dir_.file("CD").c_str()), 0);
  // Name, directory, link.
  using Listed = std::tuple<std::string, bool, bool>;
  // A link is followed to find its kind, so LINKED counts as both a directory and a link. The rows
  // stand in byte order, upper case before lower, to match the sorted result.
  std::vector<Listed> expected = {{"A.LST", false, false},
                                  {"B.LST", false, true},
                                  {"LINKED", true, true},
                                  {"OLD.LST", true, false},
                                  {"cpm", true, false}};
  for (const char* directory : {"CDROM", "cdrom\\", "CD"}) {
    SCOPED_TRACE(directory);
    std::vector<Listed> listed;
    for (const DirectoryEntry& entry : fresh().list_directory(resolve_name(directory))) {
      listed.emplace_back(entry.name, entry.directory, entry.link);
    }
    // The host returns entries in no promised order.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
  }
  // The root holds two entries, Cdrom and the link CD.
  EXPECT_EQ(fresh().list_directory(resolve_name("C:\\")).size(), 2u);
  // A missing directory, a file in a directory's place and another drive all list as empty instead
  // of failing.
  for (const char* missing : {"NODIR", "CDROM\\A.LST", "NODIR\\X", "D:\\"}) {
    SCOPED_TRACE(missing);
    EXPECT_TRUE(fresh().list_directory(resolve_name(missing)).empty());
  }
}

TEST_F(PosixFileSystemTest, AccessRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  write_file(dir_.file("SECRET.TXT"), "x");
  write_file(dir_.file("READONLY.TXT"), "x");
  write_file(dir_.file("LOCKED/X.TXT"), "x");
  chmod(dir_.file("SECRET.TXT").c_str(), 0);
  chmod(dir_.file("READONLY.TXT").c_str(), 0444);
  write_file(dir_.file("NOSEARCH/X.TXT"), "x");
  // Permissions are taken away only after the files inside exist, as creating them needs write and
  // search access to the directory.
  chmod(dir_.file("LOCKED").c_str(), 0);
  // Mode 0444 lets the directory be read but not searched. Its names could be listed, yet the
  // listing is refused as a whole with 75.
  chmod(dir_.file("NOSEARCH").c_str(), 0444);
  EXPECT_EQ(failure_number([&] { fresh().open_for_read(resolve_name("SECRET.TXT")); }), 75);
  EXPECT_EQ(failure_number([&] { fresh().open_for_write(resolve_name("READONLY.TXT")); }), 75);
  EXPECT_EQ(failure_number([&] { fresh().open_for_read(resolve_name("LOCKED\\X.TXT")); }), 75);
  EXPECT_EQ(failure_number([&] { fresh().list_directory(resolve_name("LOCKED")); }), 75);
  EXPECT_EQ(failure_number([&] { fresh().list_directory(resolve_name("NOSEARCH")); }), 75);
  EXPECT_EQ(failure_number([&] { fresh().probe_for_write(resolve_name("READONLY.TXT")); }), 75);
}

TEST(HostErrorTest, SortedIntoFailureNumbers) {
  using Op = HostOperation;
  // The same error can sort differently by operation: ENOSPC gives 61 in a write but 67 in an
  // opening for writing, where it falls to the default. ELOOP in a read opening and EBADF in a
  // write also reach the defaults, 53 and 57.
  const struct {
    int error;
    HostOperation operation;
    int failure;
  } cases[] = {
      {ENOENT, Op::kOpenForRead, 53},
      {ENOENT, Op::kOpenForWrite, 76},
      {ENOTDIR, Op::kOpenForRead, 76},
      {ENOTDIR, Op::kOpenForWrite, 76},
      {EACCES, Op::kOpenForRead, 75},
      {EPERM, Op::kOpenForWrite, 75},
      {EISDIR, Op::kOpenForWrite, 75},
      {EACCES, Op::kWrite, 75},
      {EROFS, Op::kOpenForWrite, 70},
      {EROFS, Op::kTruncate, 70},
      {EMFILE, Op::kOpenForRead, 67},
      {ENFILE, Op::kOpenForRead, 67},
      {EMFILE, Op::kOpenForWrite, 67},
      {ENFILE, Op::kOpenForWrite, 67},
      {ENOSPC, Op::kOpenForWrite, 67},
      {EDQUOT, Op::kOpenForWrite, 67},
      {ELOOP, Op::kOpenForRead, 53},
      {ELOOP, Op::kOpenForWrite, 75},
      {ENOSPC, Op::kWrite, 61},
      {EFBIG, Op::kWrite, 61},
      {EDQUOT, Op::kClose, 61},
      {EIO, Op::kOpenForRead, 57},
      {EIO, Op::kRead, 57},
      {EIO, Op::kClose, 57},
      {EINTR, Op::kRead, 57},
      {EBADF, Op::kWrite, 57},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.error) + " in operation " +
                 std::to_string(static_cast<int>(c.operation)));
    // The cast works because the enumerators' values are the failure numbers themselves.
    EXPECT_EQ(static_cast<int>(failure_for_host_error(c.error, c.operation)), c.failure);
  }
}

}  // namespace
}  // namespace novrak
