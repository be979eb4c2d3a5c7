/*
 * Reads one reply line from redirected input and extracts the answer from a reply line. The two
 * steps share no state: the caller passes the line on and keeps after_cr between reads.
 */
#include "textio/console/console_reply.h"

#include <unistd.h>

#include <cerrno>

#include "textio/line_rules.h"
#include "textio/interrupt.h"
#include "textio/text.h"

namespace novrak {
namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';

std::size_t skip_separators(std::string_view line, std::size_t position) {
  while (position < line.size() &&
         (line[position] == kBlank || line[position] == '\t' || line[position] == '\n')) {
    ++position;
  }
  return position;
}

}  // namespace

ReplyRead read_stream_reply(int fd, bool& after_cr) {
  ReplyRead read;
  for (;;) {
    // Checked before every byte, so a read broken off by a signal (EINTR) comes back here before
    // it blocks again.
    if (interrupt_requested()) {
      read.end = ReplyEnd::kBreak;
      return read;
    }
    unsigned char byte = 0;
    const ssize_t got = ::read(fd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    // A read error other than EINTR also counts as end of input; the text so far stays in the
    // result.
    if (got != 1) {
      read.end = ReplyEnd::kEndOfInput;
      return read;
    }
    const bool lf_of_cr_lf = after_cr && byte == line_rules::kLf;
    // Updated before the skip, so CR LF LF drops just one LF and the second ends an empty reply.
    after_cr = byte == line_rules::kCr;
    if (lf_of_cr_lf) continue;
    if (line_rules::ends_line(static_cast<char>(byte))) return read;
    if (byte >= 32 && read.text.size() < kMaxReplyLength) read.text += static_cast<char>(byte);
  }
}

std::optional<std::string> parse_reply_line(std::string_view line) {
  std::size_t position = skip_separators(line, 0);
  std::string_view reply;
  if (position < line.size() && line[position] == kQuote) {
    const std::size_t closing = line.find(kQuote, position + 1);
    const std::size_t end = closing == std::string_view::npos ? line.size() : closing;
    reply = line.substr(position + 1, end - position - 1);
    // Without a closing quote the text runs to the line's end, trailing blanks included.
    position = closing == std::string_view::npos ? line.size() : closing + 1;
  } else {
    const std::size_t comma = line.find(kComma, position);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    reply = strip_trailing(line.substr(position, end - position), kBlank);
    // Left on the comma, so "a,b" fails the check below, while an empty line gives an empty reply.
    position = end;
  }
  if (skip_separators(line, position) != line.size()) return std::nullopt;
  return std::string(reply);
}

}  // namespace novrak
