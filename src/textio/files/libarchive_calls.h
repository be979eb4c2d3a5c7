// The libarchive calls the archive reader makes, taken from the library when
// a file first looks like an archive: a run over plain lists never loads
// libarchive, nor the compressors, libxml2 and ICU it links, and costs what
// it cost without archive support.
#pragma once

#include <archive.h>
#include <archive_entry.h>

namespace novrak {

// The calls by name, each a pointer of the function's own type.
#define NOVRAK_LIBARCHIVE_CALLS(X)        \
  X(archive_read_new)                     \
  X(archive_read_free)                    \
  X(archive_read_support_filter_gzip)     \
  X(archive_read_support_filter_bzip2)    \
  X(archive_read_support_filter_xz)       \
  X(archive_read_support_filter_lzma)     \
  X(archive_read_support_filter_lzip)     \
  X(archive_read_support_filter_compress) \
  X(archive_read_support_filter_zstd)     \
  X(archive_read_support_filter_lz4)      \
  X(archive_read_support_format_raw)      \
  X(archive_read_support_format_zip)      \
  X(archive_read_support_format_lha)      \
  X(archive_read_support_format_rar)      \
  X(archive_read_support_format_rar5)     \
  X(archive_read_support_format_7zip)     \
  X(archive_read_support_format_cab)      \
  X(archive_read_support_format_tar)      \
  X(archive_read_support_format_cpio)     \
  X(archive_read_support_format_ar)       \
  X(archive_read_support_format_xar)      \
  X(archive_read_support_format_warc)     \
  X(archive_read_open_memory)             \
  X(archive_read_open)                    \
  X(archive_read_set_read_callback)       \
  X(archive_read_set_seek_callback)       \
  X(archive_read_set_callback_data)       \
  X(archive_read_open1)                   \
  X(archive_read_next_header)             \
  X(archive_read_data_block)              \
  X(archive_filter_count)                 \
  X(archive_error_string)                 \
  X(archive_set_error)                    \
  X(archive_entry_filetype)               \
  X(archive_entry_hardlink)               \
  X(archive_entry_pathname)

struct LibarchiveCalls {
#define NOVRAK_LIBARCHIVE_POINTER(name) decltype(&::name) name = nullptr;
  NOVRAK_LIBARCHIVE_CALLS(NOVRAK_LIBARCHIVE_POINTER)
#undef NOVRAK_LIBARCHIVE_POINTER
};

// The calls, the library loaded on the first use. Raises 57, with the
// loader's words as the detail, when it cannot be loaded.
const LibarchiveCalls& libarchive();

}  // namespace novrak
