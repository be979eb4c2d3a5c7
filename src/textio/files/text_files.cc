#include "textio/files/text_files.h"

#include <algorithm>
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
  if (output_ && output_->is_open() && file->identity() == output_->identity()) {
    raise_failure(FailureCode::kFileAlreadyOpen);
  }
  // The closed reader goes first: two read buffers are never held at once.
  input_.reset();
  input_ = std::make_unique<TextReader>(name, std::move(resolved.text), std::move(file));
  return *input_;
}

TextWriter& TextFiles::open_output(std::string_view name, std::span<const FileIdentity> inputs) {
  ResolvedName resolved = resolve_name(name);
  const bool reading = input_ && input_->is_open();
  if ((output_ && output_->is_open()) || (reading && input_->resolved_name() == resolved.text)) {
    raise_failure(FailureCode::kFileAlreadyOpen);
  }
  // Opening does not cut the file, so one that turns out to be an input, by
  // a link made since its name was checked, is released as it was.
  std::unique_ptr<WritableFile> file = file_system_.open_for_write(resolved);
  const FileIdentity opened = file->identity();
  if ((reading && input_->identity() == opened) ||
      std::ranges::find(inputs, opened) != inputs.end()) {
    raise_failure(FailureCode::kFileAlreadyOpen);
  }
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
