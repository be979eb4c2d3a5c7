#include "textio/files/text_files.h"

#include <optional>

#include "failure/diagnostics.h"
#include "failure/failure.h"
#include "textio/files/file_system.h"
#include "textio/line_rules.h"
#include "textio/files/name_resolution.h"
#include "textio/files/text_channel.h"
#include "textio/text.h"

namespace novrak {
namespace {

void check_channel_number(int channel) {
  if (channel < kFirstChannel || channel > kLastChannel) {
    raise_failure(FailureCode::kBadFileNameOrNumber);
  }
}

// Frees a writing channel whose file a full disk has released, so that the
// channel is free by the time the failure reaches the caller.
class FreeReleasedChannel {
 public:
  explicit FreeReleasedChannel(std::unique_ptr<TextChannel>& slot) : slot_(slot) {}
  ~FreeReleasedChannel() {
    if (!slot_->writer()->open()) slot_.reset();
  }
  FreeReleasedChannel(const FreeReleasedChannel&) = delete;
  FreeReleasedChannel& operator=(const FreeReleasedChannel&) = delete;

 private:
  std::unique_ptr<TextChannel>& slot_;
};

}  // namespace

TextFiles::TextFiles(FileSystem& file_system) : file_system_(file_system) {}

TextFiles::~TextFiles() = default;

void TextFiles::open_input(int channel, std::string_view name, bool /*shared*/) {
  // Both sharing forms are the host's ordinary opening, which never keeps
  // another process from reading or writing the file.
  ResolvedName resolved = resolve_name(name);
  std::unique_ptr<TextChannel>& slot = free_slot(channel);
  std::unique_ptr<ReadableFile> file = file_system_.open_for_read(resolved);
  slot = std::make_unique<TextChannel>(name, std::move(resolved.text), std::move(file));
  readers_[channel] = slot->reader();
}

void TextFiles::open_output(int channel, std::string_view name) {
  ResolvedName resolved = resolve_name(name);
  std::unique_ptr<TextChannel>& slot = free_slot(channel);
  for (const std::unique_ptr<TextChannel>& open : channels_) {
    if (open && open->resolved_name() == resolved.text) {
      raise_failure(FailureCode::kFileAlreadyOpen);
    }
  }
  std::unique_ptr<WritableFile> file = file_system_.open_for_write(resolved);
  slot = std::make_unique<TextChannel>(name, std::move(resolved.text), std::move(file));
}

void TextFiles::write_text(int channel, std::string_view text, bool end_line) {
  BlockWriter& channel_writer = writer(channel);
  FreeReleasedChannel free_after_disk_full(channels_[channel]);
  channel_writer.write(text);
  if (end_line) channel_writer.write(line_rules::kLineEnd);
}

void TextFiles::close_channel(int channel) {
  check_channel_number(channel);
  // Taken out first: the channel is free whether or not closing succeeds.
  const std::unique_ptr<TextChannel> closing = std::move(channels_[channel]);
  readers_[channel] = nullptr;
  if (!closing) return;
  // A failure while closing, at an ending especially, names this file.
  note_file_in_hand(FileUse::kClosing, closing->name());
  closing->close();
}

void TextFiles::close_all() {
  std::optional<Failure> first_failure;
  for (int channel = kFirstChannel; channel <= kLastChannel; ++channel) {
    try {
      close_channel(channel);
    } catch (const Failure& failure) {
      if (!first_failure) first_failure = failure;
    }
  }
  if (first_failure) throw *first_failure;
}

std::unique_ptr<TextChannel>& TextFiles::free_slot(int channel) {
  check_channel_number(channel);
  if (channels_[channel]) raise_failure(FailureCode::kFileAlreadyOpen);
  return channels_[channel];
}

TextChannel& TextFiles::open_channel(int channel) {
  check_channel_number(channel);
  if (!channels_[channel]) raise_failure(FailureCode::kBadFileNameOrNumber);
  return *channels_[channel];
}

BlockWriter& TextFiles::writer(int channel) {
  BlockWriter* channel_writer = open_channel(channel).writer();
  if (channel_writer == nullptr) raise_failure(FailureCode::kBadFileNameOrNumber);
  return *channel_writer;
}

std::string command_tail(int argc, const char* const* argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += kBlank;
    joined += argv[i];
  }
  std::string_view tail = joined;
  const std::size_t first = tail.find_first_not_of(kBlank);
  tail.remove_prefix(first == std::string_view::npos ? tail.size() : first);
  const std::size_t cut = tail.find_first_of(std::string_view("\r\0", 2));
  if (cut != std::string_view::npos) tail = tail.substr(0, cut);
  return upper_cased(tail);
}

}  // namespace novrak
