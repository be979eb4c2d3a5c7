#include "textio/console/console_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace novrak {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

int next_tab_stop(int column) { return (column - 1) / 8 * 8 + 9; }

}  // namespace

StreamOutput::StreamOutput(int fd) : fd_(fd), buffer_(std::make_unique<char[]>(kBufferSize)) {}

StreamOutput::~StreamOutput() { flush(); }

void StreamOutput::append_beyond_buffer(std::string_view bytes) {
  flush();
  if (bytes.size() > kBufferSize) {
    write_out(bytes);
    return;
  }
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  buffered_ = bytes.size();
}

void StreamOutput::draw(std::string_view characters) {
  // Most items (names) hold no control character: one copy.
  if (std::all_of(characters.begin(), characters.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 32; })) {
    draw_plain(characters);
    return;
  }
  std::size_t plain_start = 0;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(characters[i]);
    if (c >= 32) continue;
    append(characters.substr(plain_start, i - plain_start));
    column_ += static_cast<int>(i - plain_start);
    plain_start = i + 1;
    switch (c) {
      case 0:  // a character of the item, but never a byte of the stream
        ++column_;
        break;
      case 9:
        append(characters.substr(i, 1));
        column_ = next_tab_stop(column_);
        break;
      case 10:
      case 13:
        end_line();
        break;
      case 11:
      case 12:
        append(characters.substr(i, 1));
        column_ = 1;
        break;
      default:
        append(characters.substr(i, 1));
        ++column_;
        break;
    }
  }
  append(characters.substr(plain_start));
  column_ += static_cast<int>(characters.size() - plain_start);
}

void StreamOutput::draw_counting(CounterText& item, long count, int width) {
  // Room for a line end and the longest run of items changed in place (at
  // most nine, each stored as its whole word).
  constexpr std::size_t kRunRoom = kLineEnd.size() + 9 * NumberText::kCapacity;
  while (count > 0) {
    if (kBufferSize - buffered_ < kRunRoom) flush();
    if (item.steps_in_place() == 0) {
      item.step();
      if (needs_line_end(item.size(), column_, width)) end_line();
      item.store(buffer_.get() + buffered_);
      buffered_ += item.size();
      column_ += static_cast<int>(item.size());
      --count;
      continue;
    }
    // A run of items of the same size on this row; the first always fits
    // once the line has been ended.
    const int length = static_cast<int>(item.size());
    if (needs_line_end(item.size(), column_, width)) end_line();
    const int on_row = 1 + std::max(0, width - (column_ + length - 1)) / length;
    const int run = static_cast<int>(
        std::min(count, static_cast<long>(std::min(item.steps_in_place(), on_row))));
    item.store_steps_in_place(buffer_.get() + buffered_, run);
    buffered_ += static_cast<std::size_t>(run) * item.size();
    column_ += run * length;
    count -= run;
  }
}

void StreamOutput::end_line() {
  append(kLineEnd);
  column_ = 1;
}

void StreamOutput::write_raw(std::string_view bytes) {
  flush();
  write_out(bytes);
  for (char c : bytes) {
    if (c == '\r' || c == '\n') {
      column_ = 1;
    } else if (c == '\t') {
      column_ = next_tab_stop(column_);
    } else {
      ++column_;
    }
  }
}

void StreamOutput::flush() {
  write_out(std::string_view(buffer_.get(), buffered_));
  buffered_ = 0;
}

void StreamOutput::write_out(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace novrak
