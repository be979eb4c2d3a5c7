// The text-file layer: it opens the run's files and hands each out as an open
// TextChannel, at most one for reading and one for writing at a time, and
// closes whatever is still open when the run ends. Names are DOS-style and
// resolved by resolve_name; the host calls go through a FileSystem. Every
// failure throws a Failure with the number of the file failure (see
// failure/failure.h); nothing returns an error.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "textio/files/list_file.h"
#include "textio/files/text_channel.h"

namespace novrak {

class FileSystem;

class TextFiles {
 public:
  explicit TextFiles(FileSystem& file_system);
  ~TextFiles();  // releases open files without writing buffered output
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;

  // Opens an existing file for reading; never creates one. Fails as the name
  // fails to resolve (52, 64, 68), with 55 while another file is open for
  // reading or when the file opened is the one open for writing (released
  // unread: the run never reads its own output), or with the host's refusal
  // (53, 70, 75, 76). Every file is opened the host's ordinary way, which
  // never keeps another process from reading or writing it. The reader stays
  // valid until the next open_input.
  TextReader& open_input(std::string_view name);
  // Opens a BBS list's file for reading as open_input does, as the lists it
  // holds (see ListFile). When `name` cannot be opened and a name before one
  // of its separators reaches an archive, the rest names members of it, by
  // their stored paths, wildcards allowed ("C:\IN\NIGHTOWL.ZIP\FILES.BBS");
  // else it fails as open_input. Tells an archive by one read of the file;
  // that read's failure is raised when the list is read. The lists stay
  // valid until the next open_input or open_list.
  ListFile& open_list(std::string_view name);
  // Opens a file for writing, creating it if needed; its old content is
  // discarded when the first 512-byte block is written or at closing. Fails
  // as the name fails to resolve, with 55 while another file is open for
  // writing, when the name resolves to the file open for reading, or when
  // the file opened is that file or one of `inputs` (then it is released
  // untouched), or with the host's refusal (67, 70, 75, 76), or with 64 for
  // a name that reaches into an archive. The writer stays valid until the
  // next open_output.
  TextWriter& open_output(std::string_view name, std::span<const FileIdentity> inputs = {});

  // True when `name` reaches into an archive: a name before one of its
  // separators opens as one. Never fails.
  bool reaches_into_archive(std::string_view name);

  // Closes every file still open, the one being read first, and then raises
  // the first failure it met, if any.
  void close_all();

 private:
  // Raises 55 when `file` is the one open for writing: the run never reads
  // its own output.
  void refuse_output_as_input(const ReadableFile& file) const;

  FileSystem& file_system_;
  std::unique_ptr<TextReader> input_;
  std::unique_ptr<ListFile> list_;  // the file input_'s lists come from
  std::unique_ptr<TextWriter> output_;
};

}  // namespace novrak
