// The reply to the console's question: how reading it ended, reading it from
// a redirected standard input, and parsing the line that was read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace novrak {

// The longest reply line; further characters are refused.
constexpr std::size_t kMaxReplyLength = 255;

enum class ReplyEnd {
  kEnter,       // the line is complete
  kBreak,       // Ctrl+C, or a termination signal, while it was typed
  kEndOfInput,  // the input ended before the line did
};

struct ReplyRead {
  std::string text;
  ReplyEnd end = ReplyEnd::kEnter;
};

// Reads bytes one at a time: a CR, an LF, or a CR directly followed by an LF
// ends the line, as in a text file; the other control bytes are ignored,
// bytes from 32 up are typed (those beyond the longest reply are dropped).
// `after_cr` carries, from one reply to the next, whether the last one ended
// with a CR, so that an LF right after it is no empty reply.
ReplyRead read_stream_reply(int fd, bool& after_cr);

// The reply a line gives: a quoted text, or the text up to a comma without
// its trailing blanks. Nothing when more follows it (a comma, or characters
// after the closing quote): the question must be asked again.
std::optional<std::string> parse_reply_line(std::string_view line);

}  // namespace novrak
