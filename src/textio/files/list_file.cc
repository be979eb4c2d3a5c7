/*
 * Hands out a list file's contents as one TextReader after another, each built in the caller's
 * pointer that input_ refers to; a plain file gives one reader, an archive one per matching
 * member.
 */
#include "textio/files/list_file.h"

#include <utility>

namespace novrak {
namespace {

constexpr char kMemberSeparator = '\\';

}  // namespace

ListFile::ListFile(std::unique_ptr<TextReader>& input, std::string_view name,
                   std::string resolved_name, std::unique_ptr<ReadableFile> file)
    : input_(input),
      name_(name),
      resolved_name_(std::move(resolved_name)),
      file_(std::move(file)) {}

ListFile::ListFile(std::unique_ptr<TextReader>& input, std::string resolved_name,
                   std::unique_ptr<ArchiveReader> archive, std::string member_pattern)
    : input_(input),
      resolved_name_(std::move(resolved_name)),
      archive_(std::move(archive)),
      member_pattern_(std::move(member_pattern)) {}

TextReader* ListFile::next_list() {
  if (input_) input_->close();
  input_.reset();
  if (!archive_) {
    // Handing the file to its reader below empties file_, so the second call for a plain file ends
    // here.
    if (!file_) return nullptr;
    input_ = std::make_unique<TextReader>(name_, resolved_name_, std::move(file_));
    return input_.get();
  }
  if (!archive_->next_member(member_pattern_)) return nullptr;
  const std::string name = resolved_name_ + kMemberSeparator + archive_->member_name();
  input_ = std::make_unique<TextReader>(name, name, archive_->member_file());
  return input_.get();
}

void ListFile::close() {
  if (input_) input_->close();
  // Still set only when next_list() never handed the plain file on; after that, closing the reader
  // above covers it.
  if (file_) std::exchange(file_, nullptr)->close();
  if (archive_) archive_->close();
}

}  // namespace novrak
