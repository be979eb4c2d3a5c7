// An archive read as a stream through libarchive: the formats it knows (ZIP,
// LZH, RAR, 7-Zip, CAB, tar among them), and one file compressed with gzip,
// bzip2 or xz. Its members come in the archive's order, each read as a
// ReadableFile straight from the archive's bytes: nothing goes to the disk,
// and the memory held does not grow with a member's size. Only members that
// hold text are handed out; directories, links and members with a NUL byte
// in their first 4 KiB are passed over.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "textio/files/file_system.h"

struct archive;

namespace novrak {

class ArchiveReader {
 public:
  // The bytes of a member looked at to tell text from binary.
  static constexpr std::size_t kTextProbeSize = 4096;

  // Tells whether `file` is an archive (a pipe, terminal or device is never
  // taken for one and is not read). A file whose first 512 bytes hold none of
  // the marks archives begin with is none, without a word to libarchive.
  // Returns the reader of the archive, or null with `file` at its start
  // again, or replaced by one that gives the same bytes from the start (that
  // first read's failure included) when it cannot move.
  // `file_name` is the file's resolved name: a compressed single file's member
  // is named after its last component, without the compression suffix.
  static std::unique_ptr<ArchiveReader> open(std::unique_ptr<ReadableFile>& file,
                                             std::string_view file_name);

  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // Moves to the next text member whose stored path `pattern` matches (see
  // member_matches; every one when `pattern` is empty) and returns true; false
  // when none is left, also after a member whose damage ended the archive. A
  // damaged archive raises 57 with libarchive's words as the detail, once;
  // after that the archive has no more members.
  bool next_member(std::string_view pattern);
  // The current member's stored path, its separators written as '\', without
  // the "./" a path may start with.
  const std::string& member_name() const { return member_name_; }
  // The current member's bytes, valid until next_member or close. A read
  // error, a checksum that does not match and an encrypted member raise 57
  // with libarchive's words as the detail.
  std::unique_ptr<ReadableFile> member_file();

  // Releases the archive and its file, also when releasing the file fails.
  void close();

 private:
  class Source;
  class Member;
  struct Probe;
  static Probe probe_archive(Source& source);
  ArchiveReader(std::unique_ptr<Source> source, std::string single_name);
  // Up to `size` of the current member's next bytes; 0 at its end, or
  // libarchive's failing status.
  long take(char* buffer, std::size_t size);

  std::unique_ptr<Source> source_;
  struct archive* archive_ = nullptr;
  std::string single_name_;  // the member of a compressed single file, or empty
  std::string member_name_;
  std::unique_ptr<char[]> probe_;  // the current member's first bytes
  std::size_t probe_size_ = 0;
  bool probe_failed_ = false;  // reading the first bytes failed; reading raises again
  std::string probe_error_;
  const char* block_ = nullptr;  // libarchive's block of the member, not yet taken
  std::size_t block_left_ = 0;
  bool member_done_ = false;
  bool ended_ = false;
};

// True when the file `name` reaches opens and is an archive by ArchiveReader's
// test. Never fails: a file that cannot be opened or read is none.
bool is_archive_file(FileSystem& file_system, const ResolvedName& name);

// True when the member pattern (upper case, components separated by '\',
// '*' and '?' wildcards) matches the stored path `member` (separators '\'),
// compared without regard to case, component by component.
bool member_matches(std::string_view pattern, std::string_view member);

}  // namespace novrak
