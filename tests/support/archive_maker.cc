/*
 * Builds an archive wholly in memory and returns its bytes as a string. The format's container,
 * filter and options are set on a libarchive writer first, then the writer is opened on a fixed
 * buffer, each member goes in as a header followed by its data, and closing completes the archive
 * before the buffer is cut to the length used. Failures that libarchive reports to the checked
 * calls come out as std::runtime_error.
 */
#include "support/archive_maker.h"

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

namespace novrak::testing {
namespace {

void check(struct archive* archive, int result) {
  // libarchive's codes fall as severity rises, so ARCHIVE_WARN itself passes and only
  // ARCHIVE_FAILED and ARCHIVE_FATAL throw.
  if (result < ARCHIVE_WARN) {
    throw std::runtime_error(std::string("libarchive: ") + archive_error_string(archive));
  }
}

void set_format(struct archive* archive, ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::kZip:
      check(archive, archive_write_set_format_zip(archive));
      break;
    case ArchiveFormat::kZipStored:
      check(archive, archive_write_set_format_zip(archive));
      check(archive, archive_write_set_options(archive, "zip:compression=store"));
      break;
    case ArchiveFormat::kZipEncrypted:
      check(archive, archive_write_set_format_zip(archive));
      check(archive, archive_write_set_options(archive, "zip:encryption=traditional"));
      check(archive, archive_write_set_passphrase(archive, "secret"));
      break;
    case ArchiveFormat::kTar:
      check(archive, archive_write_set_format_pax_restricted(archive));
      break;
    case ArchiveFormat::kTarGzip:
      check(archive, archive_write_set_format_pax_restricted(archive));
      check(archive, archive_write_add_filter_gzip(archive));
      break;
    case ArchiveFormat::kSevenZip:
      check(archive, archive_write_set_format_7zip(archive));
      break;
    case ArchiveFormat::kGzip:
      // The raw format stores no names or headers, so the filter's output is just the compressed
      // content of one entry.
      check(archive, archive_write_set_format_raw(archive));
      check(archive, archive_write_add_filter_gzip(archive));
      break;
    case ArchiveFormat::kBzip2:
      check(archive, archive_write_set_format_raw(archive));
      check(archive, archive_write_add_filter_bzip2(archive));
      break;
    case ArchiveFormat::kXz:
      check(archive, archive_write_set_format_raw(archive));
      check(archive, archive_write_add_filter_xz(archive));
      break;
  }
}

}  // namespace

std::string make_archive(ArchiveFormat format, const std::vector<ArchiveMember>& members) {
  struct archive* archive = archive_write_new();
  set_format(archive, format);
  // Blocks of one byte: the archive ends where its last member does.
  archive_write_set_bytes_per_block(archive, 1);
  // The buffer does not grow: an archive over 4,194,304 bytes (1 << 22) makes a write fail.
  std::string bytes(1 << 22, '\0');
  std::size_t used = 0;
  check(archive, archive_write_open_memory(archive, bytes.data(), bytes.size(), &used));
  const bool raw = format == ArchiveFormat::kGzip || format == ArchiveFormat::kBzip2 ||
                   format == ArchiveFormat::kXz;
  for (const ArchiveMember& member : members) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.name.c_str());
    // A fixed time keeps the stored timestamps independent of the clock.
    archive_entry_set_mtime(entry, 631152000, 0);
    switch (member.kind) {
      case ArchiveMember::Kind::kFile:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // The size must be known before the header is written, since the header may record it.
        archive_entry_set_size(entry, static_cast<la_int64_t>(member.bytes.size()));
        break;
      case ArchiveMember::Kind::kDirectory:
        archive_entry_set_filetype(entry, AE_IFDIR);
        archive_entry_set_perm(entry, 0755);
        break;
      case ArchiveMember::Kind::kSymlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_perm(entry, 0777);
        archive_entry_set_symlink(entry, member.bytes.c_str());
        break;
    }
    check(archive, archive_write_header(archive, entry));
    if (member.kind == ArchiveMember::Kind::kFile && !member.bytes.empty()) {
      // A successful write returns a byte count, not a status; any negative result is turned into
      // ARCHIVE_FATAL so that check() throws even for a warning.
      if (archive_write_data(archive, member.bytes.data(), member.bytes.size()) < 0) {
        check(archive, ARCHIVE_FATAL);
      }
    }
    archive_entry_free(entry);
    if (raw) break;  // one file alone
  }
  // Closing writes what ends the archive, such as ZIP's central directory, so `used` is final only
  // after it.
  check(archive, archive_write_close(archive));
  archive_write_free(archive);
  bytes.resize(used);
  return bytes;
}

}  // namespace novrak::testing
