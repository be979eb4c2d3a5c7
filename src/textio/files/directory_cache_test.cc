#include "textio/files/directory_cache.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/failure_number.h"
#include "support/fault_injecting_file_system.h"
#include "support/test_support.h"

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
