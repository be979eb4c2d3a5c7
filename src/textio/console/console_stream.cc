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
    if (count >= 10 && item.decade_next() && width >= static_cast<int>(10 * item.next_size())) {
      if (const long drawn = draw_decades(item, count, width); drawn > 0) {
        count -= drawn;
        length = 0;  // the row's room is counted again
        continue;
      }
    }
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

long StreamOutput::draw_decades(CounterText& item, long count, int width) {
  // A decade's items, its line end and the spare bytes of its last item's
  // word.
  constexpr std::size_t kDecadeRoom =
      10 * CounterText::kWord + kLineEnd.size() + CounterText::kWord;
  char* const buffer = buffer_.get();
  std::size_t at = buffered_;
  int column = column_;
  long drawn = 0;
  // The decade from `number` + 1 on: the first item's word, what a step of
  // its last digit and of the digit before add, and the item's size.
  std::int64_t number = item.number();
  std::uint64_t first = 0;
  std::uint64_t unit = 0;
  int size = 0;
  // How many items of the decade's size fit on the row from each column.
  std::uint8_t fit_from[kMaxDecadeWidth + 2];
  const auto take_decade = [&] {
    const CounterText start(number + 1);
    first = start.first_word();
    unit = start.word_step();
    if (static_cast<int>(start.size()) == size) return;
    size = static_cast<int>(start.size());
    for (int c = 1; c <= width + 1; ++c) {
      fit_from[c] = static_cast<std::uint8_t>(c == 1 ? 10 : std::min(10, (width - c + 1) / size));
    }
  };
  if (width > kMaxDecadeWidth) return 0;
  take_decade();
  // Ten items fit on a row: a decade has at most one line end.
  while (count - drawn >= 10 && size <= static_cast<int>(CounterText::kWord) &&
         width >= 10 * size && kBufferSize - at >= kDecadeRoom) {
    const int fit = column <= width + 1 ? fit_from[column] : 0;
    // Each item as its whole word, over the spare bytes of the one before;
    // the line end after them all, over the spare bytes of the item before
    // it (or, when there is none, where the next output goes).
    for (int j = 0; j < 10; ++j) {
      const std::uint64_t word = first + static_cast<std::uint64_t>(j) * unit;
      std::memcpy(buffer + at + j * size + (j >= fit ? 2 : 0), &word, sizeof word);
    }
    std::memcpy(buffer + at + fit * size, kLineEnd.data(), kLineEnd.size());
    at += static_cast<std::size_t>(10 * size + (fit < 10 ? 2 : 0));
    column = fit < 10 ? 1 + (10 - fit) * size : column + 10 * size;
    drawn += 10;
    number += 10;
    // The next decade: the digit before the last steps up, unless it is a 9.
    const int tens_shift = 8 * (size - 3);
    if ((first >> tens_shift & 0xFF) != '9') {
      first += unit >> 8;
    } else {
      take_decade();
    }
  }
  buffered_ = at;
  column_ = column;
  item.advance(drawn);
  return drawn;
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
