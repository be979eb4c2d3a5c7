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
  // The longest run of items stored at once, and room for it after a line
  // end: each item is stored as its whole words.
  constexpr int kLongestRun = 64;
  constexpr std::size_t kRunRoom = kLineEnd.size() + kLongestRun * NumberText::kCapacity;
  // How many more items of the current length fit on this row, and on a
  // fresh one: counted again only when the length changes.
  std::size_t length = 0;
  int fit_on_row = 0;
  int fit_on_fresh_row = 0;
  const auto take_length = [&] {
    length = item.size();
    const int size = static_cast<int>(length);
    fit_on_fresh_row = std::max(1, width / size);
    fit_on_row = column_ == 1 ? fit_on_fresh_row : std::max(0, width - column_ + 1) / size;
  };
  while (count > 0) {
    if (kBufferSize - buffered_ < kRunRoom) flush();
    const bool plain = item.plain_steps() > 0;
    if (!plain) item.step();
    if (item.size() != length) take_length();
    if (fit_on_row == 0) {
      end_line();
      fit_on_row = fit_on_fresh_row;
    }
    int run = 1;
    if (plain) {
      run = static_cast<int>(std::min({count, item.plain_steps(), static_cast<long>(fit_on_row),
                                       static_cast<long>(kLongestRun)}));
      item.store_items(buffer_.get() + buffered_, run);
    } else {
      item.store(buffer_.get() + buffered_);
    }
    buffered_ += static_cast<std::size_t>(run) * length;
    column_ += run * static_cast<int>(length);
    fit_on_row -= run;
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
