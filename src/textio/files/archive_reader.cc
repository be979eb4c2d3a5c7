#include "textio/files/archive_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#include "failure/failure.h"
#include "textio/files/libarchive_calls.h"
#include "textio/files/line_reader.h"
#include "textio/text.h"

namespace novrak {
namespace {

constexpr char kMemberSeparator = '\\';
constexpr char kStoredSeparator = '/';
// The extensions of a compressed single file, taken off to name its member.
constexpr std::array<std::string_view, 5> kCompressionSuffixes = {".GZ", ".BZ2", ".BZ", ".XZ",
                                                                  ".Z"};
constexpr std::string_view kDamaged = "damaged archive";
constexpr std::string_view kHere = "./";
constexpr std::size_t kArchiveReadSize = 64 * 1024;
// Every mark below lies in a file's first bytes: only so many are read to
// look for one.
constexpr std::size_t kMarkedSize = 512;
constexpr std::string_view kCannotMove = "the archive's file cannot be read again from its start";

const LibarchiveCalls& la() { return libarchive(); }

// A new libarchive reader for the archive formats and compressions it reads
// itself, or for one compressed file alone. Left out: mtree and uuencoding,
// which plain text lists could pass for, and the compressions libarchive
// would hand to an outside program.
struct archive* new_archive(bool single_file) {
  const LibarchiveCalls& calls = la();
  struct archive* archive = calls.archive_read_new();
  if (archive == nullptr) raise_failure(FailureCode::kOutOfMemory);
  for (const auto support :
       {calls.archive_read_support_filter_gzip, calls.archive_read_support_filter_bzip2,
        calls.archive_read_support_filter_xz, calls.archive_read_support_filter_lzma,
        calls.archive_read_support_filter_lzip, calls.archive_read_support_filter_compress,
        calls.archive_read_support_filter_zstd, calls.archive_read_support_filter_lz4}) {
    support(archive);
  }
  if (single_file) {
    calls.archive_read_support_format_raw(archive);
    return archive;
  }
  for (const auto support :
       {calls.archive_read_support_format_zip, calls.archive_read_support_format_lha,
        calls.archive_read_support_format_rar, calls.archive_read_support_format_rar5,
        calls.archive_read_support_format_7zip, calls.archive_read_support_format_cab,
        calls.archive_read_support_format_tar, calls.archive_read_support_format_cpio,
        calls.archive_read_support_format_ar, calls.archive_read_support_format_xar,
        calls.archive_read_support_format_warc}) {
    support(archive);
  }
  return archive;
}

// The marks the formats and compressions above begin with, at their offsets:
// a file without any of them is no archive, and libarchive is not asked.
struct Mark {
  std::size_t offset;
  std::string_view bytes;
};
constexpr Mark kMarks[] = {
    {0, "PK"},                  // ZIP
    {2, "-l"},                  // LZH/LHA
    {0, "Rar!"},                // RAR
    {0, "7z\xBC\xAF\x27\x1C"},  // 7-Zip
    {0, "MSCF"},                // CAB
    {257, "ustar"},             // tar
    {0, "07070"},               // cpio
    {0, "\xC7\x71"},            // cpio, binary
    {0, "\x71\xC7"},            // cpio, binary
    {0, "!<arch>"},             // ar
    {0, "xar!"},                // xar
    {0, "WARC/"},               // WARC
    {0, "\x1F\x8B"},            // gzip
    {0, "BZh"},                 // bzip2
    {0,
     "\xFD"
     "7zXZ"},                                  // xz
    {0, std::string_view("\x5D\x00\x00", 3)},  // lzma
    {0, "LZIP"},                               // lzip
    {0, "\x28\xB5\x2F\xFD"},                   // zstd
    {0, "\x04\x22\x4D\x18"},                   // lz4
    {0, "\x1F\x9D"},                           // compress
};

bool has_mark(std::string_view first) {
  return std::any_of(std::begin(kMarks), std::end(kMarks), [&](const Mark& mark) {
    return first.size() >= mark.offset + mark.bytes.size() &&
           first.substr(mark.offset, mark.bytes.size()) == mark.bytes;
  });
}

[[noreturn]] void raise_archive_failure(struct archive* archive) {
  const char* words = la().archive_error_string(archive);
  raise_failure_with_detail(FailureCode::kDeviceIoError, words != nullptr ? words : kDamaged);
}

// The file's bytes from the start when its first read has already been
// taken: that read's bytes, or its failure, come first.
class ReplayedFile : public ReadableFile {
 public:
  ReplayedFile(std::unique_ptr<ReadableFile> file, std::unique_ptr<char[]> first,
               std::size_t first_size, std::exception_ptr first_failure)
      : file_(std::move(file)),
        first_(std::move(first)),
        first_size_(first_size),
        first_failure_(std::move(first_failure)) {}

  std::size_t read(char* buffer, std::size_t size) override {
    if (first_failure_) std::rethrow_exception(std::exchange(first_failure_, nullptr));
    if (first_) {
      const std::size_t n = std::min(size, first_size_ - taken_);
      std::memcpy(buffer, first_.get() + taken_, n);
      taken_ += n;
      if (taken_ == first_size_) first_.reset();
      if (n > 0) return n;
    }
    return file_->read(buffer, size);
  }
  void close() override { file_->close(); }
  bool may_wait() const override { return file_->may_wait(); }
  FileIdentity identity() const override { return file_->identity(); }

 private:
  std::unique_ptr<ReadableFile> file_;
  std::unique_ptr<char[]> first_;
  std::size_t first_size_;
  std::size_t taken_ = 0;
  std::exception_ptr first_failure_;
};

// The name of a compressed single file's member: the last component of the
// file's name without its compression suffix.
std::string single_member_name(std::string_view file_name) {
  const std::size_t separator = file_name.find_last_of("\\/:");
  const std::string_view name =
      separator == std::string_view::npos ? file_name : file_name.substr(separator + 1);
  const std::string upper = upper_cased(name);
  for (const std::string_view suffix : kCompressionSuffixes) {
    if (upper.size() > suffix.size() && upper.ends_with(suffix)) {
      return std::string(name.substr(0, name.size() - suffix.size()));
    }
  }
  return std::string(name);
}

bool glob_matches(std::string_view pattern, std::string_view name) {
  // Greedy matching with one step back to the last '*'.
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

// The archive's file as libarchive reads it: the first block taken to tell
// the archive, then the rest in blocks. A failure of the file is kept and
// raised again once libarchive has given up.
class ArchiveReader::Source {
 public:
  Source(std::unique_ptr<ReadableFile> file, std::unique_ptr<char[]> first, std::size_t first_size)
      : file_(std::move(file)), first_(std::move(first)), first_size_(first_size) {}

  static la_ssize_t read(struct archive* archive, void* data, const void** buffer) {
    auto& source = *static_cast<Source*>(data);
    if (source.first_) {
      source.block_ = std::move(source.first_);
      *buffer = source.block_.get();
      source.position_ = source.first_size_;
      return static_cast<la_ssize_t>(source.first_size_);
    }
    if (!source.file_) return 0;  // only the first bytes, in memory
    try {
      if (source.block_size_ < kArchiveReadSize) {
        source.block_ = std::make_unique<char[]>(kArchiveReadSize);
        source.block_size_ = kArchiveReadSize;
      }
      *buffer = source.block_.get();
      const std::size_t n = source.file_->read(source.block_.get(), kArchiveReadSize);
      source.position_ += n;
      return static_cast<la_ssize_t>(n);
    } catch (...) {
      source.failure_ = std::current_exception();
      la().archive_set_error(archive, EIO, "%s", "read error");
      return -1;
    }
  }

  // Formats whose index lies at the end (7-Zip, and ZIP's central directory)
  // are read by moving in the file; a file that cannot move is read as a
  // stream.
  static la_int64_t seek(struct archive*, void* data, la_int64_t offset, int whence) {
    auto& source = *static_cast<Source*>(data);
    using SeekFrom = ReadableFile::SeekFrom;
    std::optional<std::uint64_t> position;
    switch (whence) {
      case SEEK_SET:
        position = source.file_->seek(offset, SeekFrom::kFromStart);
        break;
      case SEEK_CUR:
        position = source.file_->seek(static_cast<std::int64_t>(source.position_) + offset,
                                      SeekFrom::kFromStart);
        break;
      case SEEK_END:
        position = source.file_->seek(offset, SeekFrom::kFromEnd);
        break;
    }
    if (!position) return ARCHIVE_FATAL;
    source.first_.reset();  // what comes next is read at the new position
    source.position_ = *position;
    return static_cast<la_int64_t>(*position);
  }

  // Makes this the file `archive` reads, moving in it where it can.
  void attach(struct archive* archive) {
    const LibarchiveCalls& calls = la();
    calls.archive_read_set_read_callback(archive, &Source::read);
    if (file_) calls.archive_read_set_seek_callback(archive, &Source::seek);
    calls.archive_read_set_callback_data(archive, this);
  }
  std::unique_ptr<ReadableFile> release() { return std::move(file_); }
  std::unique_ptr<char[]> release_first() { return std::move(first_ ? first_ : block_); }

  // Raises the file's own failure when libarchive gave up because of it.
  void raise_file_failure() {
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

  void close() { file_->close(); }
  FileIdentity identity() const { return file_->identity(); }

 private:
  std::unique_ptr<ReadableFile> file_;
  std::unique_ptr<char[]> first_;
  std::size_t first_size_;
  std::unique_ptr<char[]> block_;
  std::size_t block_size_ = 0;
  std::uint64_t position_ = 0;  // of the next byte read, from the file's start
  std::exception_ptr failure_;
};

// What libarchive makes of a file: an archive whose first member's header it
// reads, or one compressed file.
struct ArchiveReader::Probe {
  bool archive = false;
  bool single_file = false;
};

ArchiveReader::Probe ArchiveReader::probe_archive(Source& source) {
  const LibarchiveCalls& calls = la();
  struct archive* archive = new_archive(false);
  source.attach(archive);
  Probe probe;
  if (calls.archive_read_open1(archive) == ARCHIVE_OK) {
    struct archive_entry* entry = nullptr;
    const int result = calls.archive_read_next_header(archive, &entry);
    probe.archive = result == ARCHIVE_OK || result == ARCHIVE_WARN || result == ARCHIVE_EOF;
  }
  // A compression libarchive undid around no archive it knows.
  probe.single_file = !probe.archive && calls.archive_filter_count(archive) > 1;
  calls.archive_read_free(archive);
  return probe;
}

// The current member's bytes: the ones taken to tell text from binary, then
// the rest straight from libarchive.
class ArchiveReader::Member : public ReadableFile {
 public:
  explicit Member(ArchiveReader& reader) : reader_(reader) {}

  std::size_t read(char* buffer, std::size_t size) override {
    ArchiveReader& reader = reader_;
    if (reader.probe_failed_) {
      reader.probe_failed_ = false;
      raise_failure_with_detail(FailureCode::kDeviceIoError, reader.probe_error_);
    }
    if (taken_ < reader.probe_size_) {
      const std::size_t n = std::min(size, reader.probe_size_ - taken_);
      std::memcpy(buffer, reader.probe_.get() + taken_, n);
      taken_ += n;
      return n;
    }
    if (reader.ended_) return 0;
    const la_ssize_t n = reader.take(buffer, size);
    if (n < 0) {
      // A failure of the member alone leaves the next ones to be read.
      if (n == ARCHIVE_FATAL) reader.ended_ = true;
      reader.source_->raise_file_failure();
      raise_archive_failure(reader.archive_);
    }
    return static_cast<std::size_t>(n);
  }
  void close() override {}
  bool may_wait() const override { return false; }
  // A member is the archive's host file, as far as the host knows.
  FileIdentity identity() const override { return reader_.source_->identity(); }

 private:
  ArchiveReader& reader_;
  std::size_t taken_ = 0;
};

std::unique_ptr<ArchiveReader> ArchiveReader::open(std::unique_ptr<ReadableFile>& file,
                                                   std::string_view file_name) {
  if (file->may_wait()) return nullptr;
  auto first = std::make_unique<char[]>(kMarkedSize);
  std::size_t first_size = 0;
  try {
    first_size = file->read(first.get(), kMarkedSize);
  } catch (...) {
    file = std::make_unique<ReplayedFile>(std::move(file), nullptr, 0, std::current_exception());
    return nullptr;
  }
  // A file that can move is read again from its start, whatever it is.
  const bool can_move = file->seek(0, ReadableFile::SeekFrom::kFromStart).has_value();
  Probe probe;
  if (has_mark(std::string_view(first.get(), first_size))) {
    if (can_move) {
      Source source(std::move(file), nullptr, 0);
      probe = probe_archive(source);
      file = source.release();
      if (!file->seek(0, ReadableFile::SeekFrom::kFromStart)) {
        raise_failure_with_detail(FailureCode::kDeviceIoError, kCannotMove);
      }
    } else {
      // What one more read brings joins the first bytes for libarchive to look at.
      auto block = std::make_unique<char[]>(LineReader::kReadSize);
      std::memcpy(block.get(), first.get(), first_size);
      try {
        first_size += file->read(block.get() + first_size, LineReader::kReadSize - first_size);
      } catch (...) {
        file = std::make_unique<ReplayedFile>(std::move(file), std::move(block), first_size,
                                              std::current_exception());
        return nullptr;
      }
      first = std::move(block);
      Source source(nullptr, std::move(first), first_size);
      probe = probe_archive(source);
      first = source.release_first();
    }
  }
  if (!probe.archive && !probe.single_file) {
    if (!can_move) {
      file = std::make_unique<ReplayedFile>(std::move(file), std::move(first), first_size, nullptr);
    }
    return nullptr;
  }
  auto source = can_move ? std::make_unique<Source>(std::move(file), nullptr, 0)
                         : std::make_unique<Source>(std::move(file), std::move(first), first_size);
  return std::unique_ptr<ArchiveReader>(
      new ArchiveReader(std::move(source), probe.single_file ? single_member_name(file_name) : ""));
}

ArchiveReader::ArchiveReader(std::unique_ptr<Source> source, std::string single_name)
    : source_(std::move(source)),
      archive_(new_archive(!single_name.empty())),
      single_name_(std::move(single_name)),
      probe_(std::make_unique<char[]>(kTextProbeSize)) {
  source_->attach(archive_);
  if (la().archive_read_open1(archive_) != ARCHIVE_OK) {
    ended_ = true;
  }
}

ArchiveReader::~ArchiveReader() {
  if (archive_ != nullptr) la().archive_read_free(archive_);
}

bool ArchiveReader::next_member(std::string_view pattern) {
  while (!ended_) {
    struct archive_entry* entry = nullptr;
    const int result = la().archive_read_next_header(archive_, &entry);
    if (result == ARCHIVE_EOF) {
      ended_ = true;
      return false;
    }
    if (result < ARCHIVE_WARN) {
      ended_ = true;
      source_->raise_file_failure();
      raise_archive_failure(archive_);
    }
    if (la().archive_entry_filetype(entry) != AE_IFREG ||
        la().archive_entry_hardlink(entry) != nullptr) {
      continue;
    }
    if (single_name_.empty()) {
      std::string_view stored =
          la().archive_entry_pathname(entry) != nullptr ? la().archive_entry_pathname(entry) : "";
      // "./LIST.TXT", as tar stores what it took from its current directory.
      while (stored.starts_with(kHere)) stored.remove_prefix(kHere.size());
      member_name_ = stored;
      std::replace(member_name_.begin(), member_name_.end(), kStoredSeparator, kMemberSeparator);
    } else {
      member_name_ = single_name_;
    }
    if (!pattern.empty() && !member_matches(pattern, member_name_)) continue;
    // The first bytes tell text from binary; a failure to read them is the
    // member's, raised when it is read.
    probe_size_ = 0;
    probe_failed_ = false;
    block_left_ = 0;
    member_done_ = false;
    while (probe_size_ < kTextProbeSize) {
      const la_ssize_t n = take(probe_.get() + probe_size_, kTextProbeSize - probe_size_);
      if (n == 0) break;
      if (n < 0) {
        if (n == ARCHIVE_FATAL) ended_ = true;
        source_->raise_file_failure();
        const char* words = la().archive_error_string(archive_);
        probe_error_ = words != nullptr ? words : kDamaged;
        probe_failed_ = true;
        break;
      }
      probe_size_ += static_cast<std::size_t>(n);
    }
    if (!probe_failed_ && std::memchr(probe_.get(), 0, probe_size_) != nullptr) continue;
    return true;
  }
  return false;
}

// The member's bytes come block by block, so that every byte before a
// failure (a checksum found wrong at the member's end) is delivered first.
long ArchiveReader::take(char* buffer, std::size_t size) {
  while (block_left_ == 0) {
    if (member_done_) return 0;
    const void* block = nullptr;
    std::size_t block_size = 0;
    la_int64_t offset = 0;
    const int result = la().archive_read_data_block(archive_, &block, &block_size, &offset);
    if (result == ARCHIVE_EOF) {
      member_done_ = true;
      return 0;
    }
    if (result < ARCHIVE_OK) return result;
    block_ = static_cast<const char*>(block);
    block_left_ = block_size;
  }
  const std::size_t n = std::min(size, block_left_);
  std::memcpy(buffer, block_, n);
  block_ += n;
  block_left_ -= n;
  return static_cast<la_ssize_t>(n);
}

std::unique_ptr<ReadableFile> ArchiveReader::member_file() {
  return std::make_unique<Member>(*this);
}

void ArchiveReader::close() {
  if (archive_ == nullptr) return;
  ended_ = true;
  la().archive_read_free(std::exchange(archive_, nullptr));
  source_->close();
}

bool is_archive_file(FileSystem& file_system, const ResolvedName& name) {
  try {
    std::unique_ptr<ReadableFile> file = file_system.open_for_read(name);
    return ArchiveReader::open(file, name.text) != nullptr;
  } catch (const Failure&) {
    return false;
  }
}

bool member_matches(std::string_view pattern, std::string_view member) {
  const std::string name = upper_cased(member);
  std::string_view rest_pattern = pattern;
  std::string_view rest_name = name;
  for (;;) {
    const std::size_t p = rest_pattern.find(kMemberSeparator);
    const std::size_t n = rest_name.find(kMemberSeparator);
    if (!glob_matches(rest_pattern.substr(0, p), rest_name.substr(0, n))) return false;
    if (p == std::string_view::npos || n == std::string_view::npos) {
      return p == std::string_view::npos && n == std::string_view::npos;
    }
    rest_pattern.remove_prefix(p + 1);
    rest_name.remove_prefix(n + 1);
  }
}

}  // namespace novrak
