// Archives made for tests by libarchive's own writer, in memory: ZIP (with
// deflate, stored or encrypted members), tar, 7-Zip, and one file compressed
// with gzip, bzip2 or xz.
#pragma once

#include <string>
#include <vector>

namespace novrak::testing {

struct ArchiveMember {
  enum class Kind { kFile, kDirectory, kSymlink };
  std::string name;   // the stored path, '/' between its components
  std::string bytes;  // a file's content, or a link's target
  Kind kind = Kind::kFile;
};

enum class ArchiveFormat {
  kZip,           // deflate
  kZipStored,     // no compression, so that a member's bytes stand as given
  kZipEncrypted,  // traditional PKWARE encryption, passphrase "secret"
  kTar,
  kTarGzip,
  kSevenZip,
  kGzip,  // the first member's bytes alone
  kBzip2,
  kXz,
};

// The bytes of an archive of `members` in `format`.
std::string make_archive(ArchiveFormat format, const std::vector<ArchiveMember>& members);

}  // namespace novrak::testing
