// A BBS list's file as the lists it holds: a plain file is one list, itself;
// an archive holds one list per text member (see ArchiveReader), in the
// archive's order, each named by the archive's resolved name, a backslash and
// the member's stored path ("C:\IN\NIGHTOWL.ZIP\FILES.BBS"). Whoever reads
// the lists never learns where their bytes come from.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "textio/files/archive_reader.h"
#include "textio/files/text_channel.h"

namespace novrak {

class ListFile {
 public:
  // A plain file, opened as `name`, resolved as `resolved_name`.
  ListFile(std::unique_ptr<TextReader>& input, std::string_view name, std::string resolved_name,
           std::unique_ptr<ReadableFile> file);
  // An archive, whose members `member_pattern` selects (every text member
  // when empty; see member_matches).
  ListFile(std::unique_ptr<TextReader>& input, std::string resolved_name,
           std::unique_ptr<ArchiveReader> archive, std::string member_pattern);

  bool is_archive() const { return archive_ != nullptr; }
  // The archive's resolved name, or the plain file's name as opened.
  const std::string& name() const { return archive_ ? resolved_name_ : name_; }
  // The pattern of members named after the archive's name; empty for all.
  const std::string& member_pattern() const { return member_pattern_; }

  // The next list, the one before it closed; null when none is left. Valid
  // until the next call. Raises 57 for a damaged archive (see
  // ArchiveReader::next_member), or the archive file's own read failure.
  TextReader* next_list();

  // Closes the list being read and the archive's file.
  void close();

 private:
  std::unique_ptr<TextReader>& input_;
  std::string name_;
  std::string resolved_name_;
  std::unique_ptr<ReadableFile> file_;  // a plain file not yet handed out
  std::unique_ptr<ArchiveReader> archive_;
  std::string member_pattern_;
};

}  // namespace novrak
