/*
 * Opens the run's files and keeps the reader, the list and the writer in one slot each. The checks
 * run from cheap to costly: what is open, then the host's opening, then the opened file's
 * identity, which catches links that names cannot show. open_input and open_output replace the old
 * channel only after their checks pass, while open_list drops the old reader and list first. A
 * name that cannot be opened is tried again by its shorter prefixes, to see whether one of them is
 * an archive.
 */
#include "textio/files/text_files.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "failure/failure.h"
#include "textio/files/file_system.h"
#include "textio/files/name_resolution.h"
#include "textio/text.h"

namespace novrak {
namespace {

constexpr char kMemberSeparator = '\\';

// The positions of the separators in `name`, last first.
std::vector<std::size_t> separators_from_end(std::string_view name) {
  std::vector<std::size_t> positions;
  // The test comes before the decrement, so the unsigned index stops at 0 and an empty name gives
  // no positions. "C:\A\B.ZIP\X.BBS" gives 10, 4, 2, so callers try the longest prefix first.
  for (std::size_t i = name.size(); i-- > 0;) {
    if (name[i] == '\\' || name[i] == '/') positions.push_back(i);
  }
  return positions;
}

// Closes `channel` if there is one, keeping the first failure met.
template <typename Channel>
void close_keeping_first_failure(Channel* channel, std::optional<Failure>& first_failure) {
  if (channel == nullptr) return;
  try {
    channel->close();
  } catch (const Failure& failure) {
    // A later failure is dropped, but the closing that follows it still runs.
    if (!first_failure) first_failure = failure;
  }
}

}  // namespace

TextFiles::TextFiles(FileSystem& file_system) : file_system_(file_system) {}

TextFiles::~TextFiles() = default;

TextReader& TextFiles::open_input(std::string_view name) {
  ResolvedName resolved = resolve_name(name);
  // Comes after resolve_name, so a bad name is reported as such even while a reader is open.
  if (input_ && input_->is_open()) raise_failure(FailureCode::kFileAlreadyOpen);
  std::unique_ptr<ReadableFile> file = file_system_.open_for_read(resolved);
  refuse_output_as_input(*file);
  // The closed reader goes first: two read buffers are never held at once.
  input_.reset();
  input_ = std::make_unique<TextReader>(name, std::move(resolved.text), std::move(file));
  return *input_;
}

ListFile& TextFiles::open_list(std::string_view name) {
  if (input_ && input_->is_open()) raise_failure(FailureCode::kFileAlreadyOpen);
  // Dropped before the name is even resolved: after a failed open_list the earlier reader and list
  // are gone, whereas a failed open_input keeps the closed reader.
  input_.reset();
  list_.reset();
  std::unique_ptr<ReadableFile> file;
  ResolvedName resolved;
  try {
    resolved = resolve_name(name);
    file = file_system_.open_for_read(resolved);
    refuse_output_as_input(*file);
  } catch (const Failure& failure) {
    // Here the file itself was found but is the one being written, so no shorter name is tried.
    if (failure.code() == FailureCode::kFileAlreadyOpen) throw;
    // The name may go on past an archive's name into its members.
    for (const std::size_t separator : separators_from_end(name)) {
      std::string members(name.substr(separator + 1));
      // A name that ends in a separator leaves no member to look for after it.
      if (members.empty()) continue;
      std::unique_ptr<ReadableFile> archive_file;
      ResolvedName archive_name;
      try {
        archive_name = resolve_name(name.substr(0, separator));
        archive_file = file_system_.open_for_read(archive_name);
      } catch (const Failure&) {
        continue;
      }
      // Stands outside the inner try, so a 55 ends the search instead of moving on to the next
      // separator.
      refuse_output_as_input(*archive_file);
      std::unique_ptr<ArchiveReader> archive = ArchiveReader::open(archive_file, archive_name.text);
      if (!archive) {
        archive_file->close();
        continue;
      }
      // Brings the members to one form, so "sub/files.bbs" is handed on as "SUB\FILES.BBS".
      std::replace(members.begin(), members.end(), '/', kMemberSeparator);
      list_ = std::make_unique<ListFile>(input_, std::move(archive_name.text), std::move(archive),
                                         upper_cased(members));
      return *list_;
    }
    // The inner handlers have ended, so this raises the failure of the whole name, not that of a
    // prefix.
    throw;
  }
  // When this gives no archive, `file` still holds the opened file, which the plain list below
  // takes over.
  std::unique_ptr<ArchiveReader> archive = ArchiveReader::open(file, resolved.text);
  if (archive) {
    list_ = std::make_unique<ListFile>(input_, std::move(resolved.text), std::move(archive), "");
  } else {
    list_ = std::make_unique<ListFile>(input_, name, std::move(resolved.text), std::move(file));
  }
  return *list_;
}

void TextFiles::refuse_output_as_input(const ReadableFile& file) const {
  // Only an open writer counts: once it is closed, its file may be opened for reading.
  if (output_ && output_->is_open() && file.identity() == output_->identity()) {
    raise_failure(FailureCode::kFileAlreadyOpen);
  }
}

bool TextFiles::reaches_into_archive(std::string_view name) {
  for (const std::size_t end : separators_from_end(name)) {
    try {
      // A prefix that fails to resolve or open counts as no archive, and the next shorter one is
      // tried.
      if (is_archive_file(file_system_, resolve_name(name.substr(0, end)))) return true;
    } catch (const Failure&) {
    }
  }
  return false;
}

TextWriter& TextFiles::open_output(std::string_view name, std::span<const FileIdentity> inputs) {
  ResolvedName resolved = resolve_name(name);
  const bool reading = input_ && input_->is_open();
  // Comparing resolved names here refuses the reader's own file before the host is asked to open
  // it; the identity check below covers other names for it.
  if ((output_ && output_->is_open()) || (reading && input_->resolved_name() == resolved.text)) {
    raise_failure(FailureCode::kFileAlreadyOpen);
  }
  // Opening does not cut the file, so one that turns out to be an input, by
  // a link made since its name was checked, is released as it was.
  std::unique_ptr<WritableFile> file;
  try {
    file = file_system_.open_for_write(resolved);
  } catch (const Failure&) {
    // A file inside an archive is no name a file can be written under.
    if (reaches_into_archive(name)) raise_failure(FailureCode::kBadFileName);
    // reaches_into_archive handles its own failures, so the host's refusal is still the one raised
    // here.
    throw;
  }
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
  // The channels are closed but not destroyed, so references handed out earlier can still be asked
  // whether they are open.
  close_keeping_first_failure(input_.get(), first_failure);
  close_keeping_first_failure(list_.get(), first_failure);
  close_keeping_first_failure(output_.get(), first_failure);
  if (first_failure) throw *first_failure;
}

}  // namespace novrak
