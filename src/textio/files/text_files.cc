/*
 * Opens the run's input and output and closes them together. Each opening resolves the name, looks
 * for a file still open, asks the file system for the new one and only then replaces the closed
 * channel, so a refusal at an earlier step leaves the old channel in place. Closing goes through
 * both channels before it raises anything.
 */
#include "textio/files/text_files.h"

#include <optional>

#include "failure/failure.h"
#include "textio/files/file_system.h"
#include "textio/files/name_resolution.h"

namespace novrak {
namespace {

// Closes `channel` if there is one, keeping the first failure met.
template <typename Channel>
void close_keeping_first_failure(Channel* channel, std::optional<Failure>& first_failure) {
  if (channel == nullptr) return;
  try {
    channel->close();
  } catch (const Failure& failure) {
    if (!first_failure) first_failure = failure;
  }
}

}  // namespace

TextFiles::TextFiles(FileSystem& file_system) : file_system_(file_system) {}

TextFiles::~TextFiles() = default;

TextReader& TextFiles::open_input(std::string_view name) {
  ResolvedName resolved = resolve_name(name);
  if (input_ && input_->is_open()) raise_failure(FailureCode::kFileAlreadyOpen);
  std::unique_ptr<ReadableFile> file = file_system_.open_for_read(resolved);
  // The closed reader goes first: two read buffers are never held at once.
  input_.reset();
  input_ = std::make_unique<TextReader>(name, std::move(resolved.text), std::move(file));
  return *input_;
}

TextWriter& TextFiles::open_output(std::string_view name) {
  ResolvedName resolved = resolve_name(name);
  // With LIST.TXT open for reading, c:\list.txt resolves to the same text and is refused here,
  // before the host opens it for writing.
  if ((output_ && output_->is_open()) ||
      (input_ && input_->is_open() && input_->resolved_name() == resolved.text)) {
    raise_failure(FailureCode::kFileAlreadyOpen);
  }
  std::unique_ptr<WritableFile> file = file_system_.open_for_write(resolved);
  output_.reset();
  output_ = std::make_unique<TextWriter>(name, std::move(resolved.text), std::move(file));
  return *output_;
}

void TextFiles::close_all() {
  std::optional<Failure> first_failure;
  close_keeping_first_failure(input_.get(), first_failure);
  close_keeping_first_failure(output_.get(), first_failure);
  if (first_failure) throw *first_failure;
}

}  // namespace novrak
