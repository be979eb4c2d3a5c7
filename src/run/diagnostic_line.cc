#include "run/diagnostic_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace novrak {
namespace {

constexpr std::string_view kPrefix = "novrak: ";

int g_error_fd = -1;  // -1: diagnostics are not written

bool same_open_file(int first_fd, int second_fd) {
  struct stat first {};
  struct stat second {};
  return fstat(first_fd, &first) == 0 && fstat(second_fd, &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

constexpr std::size_t kLongestEscape = 4;

// Writes the byte, or its escape when it is a control byte, into `out`;
// returns how many bytes it wrote.
std::size_t escape_byte(unsigned char c, char* out) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  const auto put = [out](std::string_view text) {
    text.copy(out, text.size());
    return text.size();
  };
  switch (c) {
    case '\n':
      return put("\\n");
    case '\r':
      return put("\\r");
    case '\t':
      return put("\\t");
  }
  if (c >= 32 && c != 127) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  const char hex[] = {'\\', 'x', kHexDigits[c >> 4], kHexDigits[c & 15]};
  return put(std::string_view(hex, sizeof hex));
}

// A diagnostic line built on the stack, so that writing it needs no memory,
// even once none is left; a line longer than the buffer goes out in parts.
class LineWriter {
 public:
  ~LineWriter() { send(); }

  void put(char c) {
    if (size_ == sizeof line_) send();
    line_[size_++] = c;
  }
  void put(std::string_view bytes) {
    for (char c : bytes) put(c);
  }
  // A name may hold any byte: its control bytes are written as escapes, so
  // the diagnostic stays one line and sends nothing to a terminal.
  void put_escaped(std::string_view bytes) {
    for (char c : bytes) put_escaped(static_cast<unsigned char>(c));
  }

 private:
  void put_escaped(unsigned char c) {
    char escape[kLongestEscape];
    put(std::string_view(escape, escape_byte(c, escape)));
  }

  void send() {
    std::string_view rest(line_, size_);
    size_ = 0;
    while (!rest.empty()) {
      const ssize_t written = write(g_error_fd, rest.data(), rest.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  char line_[1024];
  std::size_t size_ = 0;
};

}  // namespace

std::string escape_control_bytes(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  char escape[kLongestEscape];
  for (const char c : text)
    escaped.append(escape, escape_byte(static_cast<unsigned char>(c), escape));
  return escaped;
}

void enable_diagnostics(int output_fd, int error_fd) {
  const bool wanted = isatty(output_fd) != 1 && !same_open_file(output_fd, error_fd);
  struct stat status {};
  g_error_fd = wanted && fstat(error_fd, &status) == 0 ? error_fd : -1;
}

// The fixed texts in the pieces hold no control bytes, and the names and
// lines copied into them may: every piece is escaped.
void write_diagnostic_line(std::initializer_list<std::string_view> pieces) {
  if (g_error_fd < 0) return;
  LineWriter line;
  line.put(kPrefix);
  for (const std::string_view piece : pieces) line.put_escaped(piece);
  line.put('\n');
}

}  // namespace novrak
