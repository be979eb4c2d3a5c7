#include "textio/files/directory_cache.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "failure/run_end.h"
#include "support/failure_number.h"
#include "support/fault_injecting_file_system.h"
#include "support/test_support.h"
#include "textio/interrupt.h"

namespace novrak {
namespace {

using testing::ScopedTempDir;
using testing::write_file;

class DirectoryCacheTest : public ::testing::Test {
 protected:
  int listings() const { return faults_.calls(HostOperation::kListDirectory); }

  ScopedTempDir dir_;
  PosixFileSystem posix_{dir_.path()};
  FaultInjectingFileSystem faults_{posix_};
  DirectoryCache cache_{faults_};
};

TEST_F(DirectoryCacheTest, EachDirectoryIsListedOnceHoweverManyNamesItServes) {
  constexpr int kLists = 40;
  for (int i = 0; i < kLists; ++i) {
    write_file(dir_.file("cdrom/Area" + std::to_string(i % 4) + "/l" + std::to_string(i) + ".lst"),
               "x");
  }
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kLists; ++i) {
      const ResolvedName name = resolve_name("C:\\CDROM\\AREA" + std::to_string(i % 4) + "\\L" +
                                             std::to_string(i) + ".LST");
      SCOPED_TRACE(name.text);
      cache_.open_for_read(name)->close();
      EXPECT_TRUE(cache_.identify(name).has_value());
      cache_.probe_for_write(name);
    }
    EXPECT_EQ(cache_.list_directory(resolve_name("cdrom\\area1")).size(), 10u);
    EXPECT_EQ(cache_.list_directory(resolve_name("CDROM")).size(), 4u);
  }
  // The root, CDROM and its four areas.
  EXPECT_EQ(listings(), 6);
  EXPECT_EQ(faults_.calls(HostOperation::kOpenForRead), 2 * kLists);
  EXPECT_EQ(faults_.calls(HostOperation::kIdentify), kLists);
}

// Links back to their own directory reach it under endless names; each of
// them is the one directory, listed once through the links, not once per
// name (which would grow without bound while a pattern walks them).
TEST_F(DirectoryCacheTest, LinksBackUpTheTreeAddNoListings) {
  write_file(dir_.file("D/X.LST"), "x");
  std::filesystem::create_directory_symlink(".", dir_.file("D/L0"));
  std::filesystem::create_directory_symlink("..", dir_.file("D/UP"));
  std::string name = "D";
  for (int depth = 0; depth < 8; ++depth) {
    name += depth % 3 == 2 ? "\\UP\\D" : depth % 2 == 0 ? "\\L0" : "\\l0";
    SCOPED_TRACE(name);
    cache_.open_for_read(resolve_name(name + "\\X.LST"))->close();
    EXPECT_EQ(cache_.list_directory(resolve_name(name)).size(), 3u);
    EXPECT_EQ(cache_.identify(resolve_name(name)), cache_.identify(resolve_name("D")));
  }
  // The root and D by their own names, both again through a link, and D
  // once more in the root reached through UP: never more however deep.
  EXPECT_EQ(listings(), 5);
}

// A host whose first listing is followed by a termination signal.
class SignalAfterListing : public FaultInjectingFileSystem {
 public:
  using FaultInjectingFileSystem::FaultInjectingFileSystem;
  ~SignalAfterListing() override { internal::interrupted = 0; }
  std::vector<DirectoryEntry> list_directory(const ResolvedName& directory) override {
    std::vector<DirectoryEntry> entries = FaultInjectingFileSystem::list_directory(directory);
    if (!signalled_) internal::interrupted = SIGTERM;
    signalled_ = true;
    return entries;
  }

 private:
  bool signalled_ = false;
};

// Taking in a large listing takes a while: a signal that arrives meanwhile
// ends the run there, and no part of the listing is kept.
TEST_F(DirectoryCacheTest, ASignalWhileAListingIsTakenInEndsTheRun) {
  write_file(dir_.file("LISTS/A.LST"), "x");
  write_file(dir_.file("LISTS/B.LST"), "x");
  SignalAfterListing host(posix_);
  DirectoryCache cache(host);
  EXPECT_THROW(cache.list_directory(resolve_name("C:\\")), RunEnded);
  internal::interrupted = 0;
  EXPECT_EQ(cache.list_directory(resolve_name("LISTS")).size(), 2u);
  EXPECT_EQ(host.calls(HostOperation::kListDirectory), 3);
}

TEST_F(DirectoryCacheTest, ASnapshotThatTheFilesItCreatesJoin) {
  write_file(dir_.file("lists/old.lst"), "x");
  EXPECT_EQ(cache_.list_directory(resolve_name("LISTS")).size(), 1u);
  write_file(dir_.file("lists/later.lst"), "x");
  // Another process's file is not seen: the name goes to the host as resolved.
  EXPECT_EQ(failure_number([&] { cache_.open_for_read(resolve_name("LISTS\\LATER.LST")); }), 53);
  EXPECT_EQ(cache_.identify(resolve_name("LISTS\\LATER.LST")), std::nullopt);
  // A file created through the cache is found under the name it was made with.
  cache_.open_for_write(resolve_name("lists\\newfiles.dir"))->close();
  EXPECT_TRUE(cache_.identify(resolve_name("LISTS\\NEWFILES.DIR")).has_value());
  EXPECT_EQ(cache_.list_directory(resolve_name("LISTS")).size(), 2u);
  cache_.open_for_read(resolve_name("Lists\\NewFiles.Dir"))->close();
  EXPECT_EQ(listings(), 2);
}

TEST_F(DirectoryCacheTest, AFailedListingIsMetOnce) {
  write_file(dir_.file("Locked/UPPER.LST"), "x");
  write_file(dir_.file("Locked/lower.lst"), "x");
  cache_.list_directory(resolve_name("C:\\"));
  faults_.fail_call(HostOperation::kListDirectory, 2, EACCES);
  // Names in a directory that cannot be listed reach only what is there
  // under their resolved names.
  cache_.open_for_read(resolve_name("locked\\upper.lst"))->close();
  EXPECT_EQ(failure_number([&] { cache_.open_for_read(resolve_name("LOCKED\\LOWER.LST")); }), 53);
  EXPECT_TRUE(cache_.identify(resolve_name("LOCKED\\UPPER.LST")).has_value());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(failure_number([&] { cache_.list_directory(resolve_name("LOCKED")); }), 75);
  }
  EXPECT_EQ(listings(), 2);
}

TEST_F(DirectoryCacheTest, RunningOutOfMemoryWhileListingIsTheRunsFailure) {
  write_file(dir_.file("LISTS/A.LST"), "x");
  faults_.fail_call(HostOperation::kListDirectory, 2, ENOMEM);
  EXPECT_EQ(failure_number([&] { cache_.open_for_read(resolve_name("LISTS\\A.LST")); }), 7);
}

}  // namespace
}  // namespace novrak
