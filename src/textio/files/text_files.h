// The text-file layer: numbered channels (1 to 255) that each hold at most one
// open text file. Names are DOS-style and resolved by resolve_name; the host
// calls go through a FileSystem. Every failure throws a Failure with the
// number of the file failure (see failure/failure.h); nothing returns an error.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "failure/failure.h"
#include "textio/files/text_channel.h"

namespace novrak {

class FileSystem;

// The channel numbers.
constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 255;

class TextFiles {
 public:
  explicit TextFiles(FileSystem& file_system);
  ~TextFiles();  // releases open files without writing buffered output
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;

  // Opens an existing file for reading. Never creates a file.
  void open_input(int channel, std::string_view name, bool shared);
  // Opens a file for writing, creating it if needed; its old content is
  // discarded when the first 512-byte block is written or at closing.
  void open_output(int channel, std::string_view name);

  // True when the reading channel is at its end (no more bytes, or Ctrl-Z).
  bool end_of_file(int channel) { return reader(channel).end_of_file(); }
  // The next line without its line end. The view stays valid until the next
  // call on this object. Fails with 62 at the end, 5 for a line of 32,767
  // characters or more.
  std::string_view read_line(int channel) { return reader(channel).read_line(); }
  // The next lines that lie whole in memory, with the candidates among them
  // by `rule` (see LineReader::read_lines); none when the next line is for
  // read_line.
  LineBatch read_lines(int channel, const CandidateRule& rule) {
    return reader(channel).read_lines(rule);
  }
  // True when the next line, or the end, can be taken without asking the
  // host for more bytes, so without waiting for a pipe or a slow disk.
  bool next_line_buffered(int channel) { return reader(channel).next_line_buffered(); }
  // True when the channel's file is a pipe, terminal or device, whose reads
  // may wait for data to arrive.
  bool input_may_wait(int channel) { return reader(channel).file_may_wait(); }

  // Adds the bytes (and CR LF when `end_line`) to the channel's buffer; whole
  // 512-byte blocks reach the file as the buffer fills.
  void write_text(int channel, std::string_view text, bool end_line);

  // Closing a free channel does nothing. A failure while closing frees the
  // channel all the same. close_all closes every channel and then raises the
  // first failure it met, if any.
  void close_channel(int channel);
  void close_all();

 private:
  // The reading state of an open reading channel; 52 when the channel is not
  // open for reading.
  LineReader& reader(int channel) {
    LineReader* channel_reader =
        static_cast<unsigned>(channel) <= kLastChannel ? readers_[channel] : nullptr;
    if (channel_reader == nullptr) raise_failure(FailureCode::kBadFileNameOrNumber);
    return *channel_reader;
  }

  // The channel's slot, checked to be free: 52 outside 1 to 255, 55 if open.
  std::unique_ptr<TextChannel>& free_slot(int channel);
  // The open channel, and its reading or writing state: 52 when it is not
  // open, or not open that way.
  TextChannel& open_channel(int channel);
  BlockWriter& writer(int channel);

  FileSystem& file_system_;
  std::unique_ptr<TextChannel> channels_[256];
  // The reading state of each channel open for reading, null for the others
  // (channel 0 among them): reached for every line, so one load away.
  LineReader* readers_[256] = {};
};

// The command tail built from the program's arguments: the arguments joined
// by single blanks, leading blanks skipped, cut at the first CR or NUL, the
// letters a to z upper-cased, trailing blanks kept.
std::string command_tail(int argc, const char* const* argv);

}  // namespace novrak
