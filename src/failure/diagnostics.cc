/*
 * Composes the run's diagnostic texts and writes them, one line each, to a single file descriptor.
 * The functions ending in _text only build strings, with control bytes still raw; the diagnose
 * functions pass their pieces to write_line, which escapes them and sends them through a
 * LineWriter. Whether anything is written depends on g_error_fd, so enable_diagnostics has to run
 * first: until then every diagnostic is dropped silently.
 */
#include "failure/diagnostics.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <initializer_list>
#include <string>

namespace novrak {
namespace {

constexpr std::string_view kPrefix = "novrak: ";
constexpr std::string_view kSkipped = "skipped";
constexpr std::string_view kMissingConfiguration = "missing configuration file";
constexpr std::string_view kMissingMaster = "missing master file list";
constexpr std::string_view kNoMatch = ": no file matches, ";
constexpr std::string_view kReachesNewFiles = "reaches the new-files list ";
constexpr std::string_view kLine = " line ";
constexpr std::string_view kRestSkipped = ", rest of the list skipped";
constexpr std::string_view kNotAKeyword = "not a keyword, ignored: ";
constexpr std::string_view kHelpHint = "try 'novrak --help'";
constexpr char kOptionMark = '-';
constexpr std::string_view kDetailMark = ": ";

int g_error_fd = -1;  // -1: diagnostics are not written

// Compares device and inode rather than descriptor numbers, so two descriptors that lead to the
// same file count as one even when their numbers differ. If either cannot be examined the answer
// is false.
bool same_open_file(int first_fd, int second_fd) {
  struct stat first {};
  struct stat second {};
  return fstat(first_fd, &first) == 0 && fstat(second_fd, &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string_view verb(FileUse use) {
  switch (use) {
    case FileUse::kOpening:
      return "opening";
    case FileUse::kReading:
      return "reading";
    case FileUse::kWriting:
      return "writing";
    case FileUse::kClosing:
      return "closing";
  }
  return "";
}

// The decimal digits of a number, held in place.
class Digits {
 public:
  // The buffer holds the longest 32-bit value, -2147483648, which takes 11 characters. to_chars
  // adds no terminator, so end_ marks where the digits stop.
  explicit Digits(int number)
      : end_(std::to_chars(digits_, digits_ + sizeof digits_, number).ptr) {}
  // The view points into this object and is valid only while it lives. A temporary in a write_line
  // call lasts until that whole call has finished.
  operator std::string_view() const { return {digits_, end_}; }

 private:
  char digits_[12];
  const char* end_;
};

// The longest form is a hex escape such as \x1b. Callers of escape_byte must supply at least this
// many bytes, as it does no bounds check.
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
  // Bytes from 128 up and the backslash itself pass unchanged, so a DOS path keeps its usual look.
  if (c >= 32 && c != 127) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  // Byte 27 gives 27 >> 4 = 1 and 27 & 15 = 11, hence \x1b. The array has no terminator, so its
  // size is exactly the four characters.
  const char hex[] = {'\\', 'x', kHexDigits[c >> 4], kHexDigits[c & 15]};
  return put(std::string_view(hex, sizeof hex));
}

// A diagnostic line built on the stack, so that writing it needs no memory,
// even once none is left; a line longer than the buffer goes out in parts.
class LineWriter {
 public:
  // Sends what is still buffered; write_line relies on this, as it never sends explicitly.
  ~LineWriter() { send(); }

  void put(char c) {
    // Emptying a full buffer before storing keeps the index below 1024, so the 1025th byte of a
    // line goes to position 0 of the next part.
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
    // Cleared before writing, so a part that cannot be written is dropped and the buffer is free
    // again either way.
    size_ = 0;
    while (!rest.empty()) {
      const ssize_t written = write(g_error_fd, rest.data(), rest.size());
      // An interrupted write is retried and a partial one resumes after the bytes already taken;
      // any other error, or a write of nothing, gives up on this part.
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  char line_[1024];
  std::size_t size_ = 0;
};

// Writes "novrak: ", the pieces and a line feed; errors ignored. Every piece
// is escaped: the fixed texts hold no control bytes, and the names and
// lines copied into the pieces may.
void write_line(std::initializer_list<std::string_view> pieces) {
  if (g_error_fd < 0) return;
  LineWriter line;
  line.put(kPrefix);
  for (const std::string_view piece : pieces) line.put_escaped(piece);
  line.put('\n');
}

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
  // Diagnostics are wanted only when the output is neither a terminal nor the same file as the
  // error descriptor, which keeps them from mixing with the console output.
  const bool wanted = isatty(output_fd) != 1 && !same_open_file(output_fd, error_fd);
  struct stat status {};
  // fstat serves here as a test that the error descriptor is open at all.
  g_error_fd = wanted && fstat(error_fd, &status) == 0 ? error_fd : -1;
}

std::string open_failure_text(std::string_view name, const Failure& failure,
                              std::string_view consequence) {
  // Gives "NAME: text (error N), consequence"; the callers differ only in the consequence.
  return std::string(name) + ": " + failure_description(failure) + ", " + std::string(consequence);
}

std::string skipped_list_text(std::string_view name, const Failure& failure) {
  return open_failure_text(name, failure, kSkipped);
}

std::string unmatched_pattern_text(std::string_view pattern) {
  return std::string(pattern) + std::string(kNoMatch) + std::string(kSkipped);
}

std::string configuration_line_text(std::string_view configuration, long line_number,
                                    std::string_view text) {
  return configuration_line_name(configuration, line_number) + ": " + std::string(text);
}

std::string configuration_line_name(std::string_view configuration, long line_number) {
  return std::string(configuration) + std::string(kLine) + std::to_string(line_number);
}

std::string cut_short_list_text(std::string_view name, long line_number, const Failure& failure) {
  return configuration_line_text(name, line_number,
                                 failure_description(failure) + std::string(kRestSkipped));
}

std::string not_a_keyword_text(std::string_view line) {
  return std::string(kNotAKeyword) + std::string(line);
}

std::string failure_description(const Failure& failure) {
  std::string description =
      std::string(failure_text(failure.code())) + " (error " + std::to_string(failure.number());
  // The detail goes inside the parentheses, as in "text (error 5: detail)", and without one the
  // colon is left out too.
  if (!failure.detail().empty())
    description += std::string(kDetailMark) + std::string(failure.detail());
  return description + ")";
}

std::string missing_configuration_text(std::string_view name, const Failure& failure) {
  return open_failure_text(name, failure, kMissingConfiguration);
}

std::string missing_master_text(std::string_view name, const Failure& failure) {
  return open_failure_text(name, failure, kMissingMaster);
}

void diagnose_skipped_list(std::string_view name, const Failure& failure) {
  // The string built here is a temporary that outlives the call, so the view in the list stays
  // valid while it is written.
  write_line({skipped_list_text(name, failure)});
}

void diagnose_cut_short_list(std::string_view name, long line_number, const Failure& failure) {
  write_line({cut_short_list_text(name, line_number, failure)});
}

void diagnose_unmatched_pattern(std::string_view pattern) {
  write_line({unmatched_pattern_text(pattern)});
}

void diagnose_list_reaching_new_files(std::string_view name, const Failure& failure,
                                      std::string_view new_files) {
  // The consequence has two parts here, so the line ends in "reaches the new-files list NAME,
  // skipped".
  write_line({open_failure_text(
      name, failure,
      std::string(kReachesNewFiles) + std::string(new_files) + ", " + std::string(kSkipped))});
}

void diagnose_configuration_line(std::string_view configuration, long line_number,
                                 std::string_view text) {
  write_line({configuration_line_text(configuration, line_number, text)});
}

void diagnose_missing_configuration(std::string_view name, const Failure& failure) {
  write_line({missing_configuration_text(name, failure)});
  // A name that begins with a hyphen may be an option taken for a file name, so a second line
  // points to the help.
  if (name.starts_with(kOptionMark)) write_line({kHelpHint});
}

void diagnose_missing_master(std::string_view name, const Failure& failure) {
  write_line({missing_master_text(name, failure)});
}

void diagnose_failure(const Failure& failure, FileUse use, std::string_view name) {
  const bool detailed = !failure.detail().empty();
  // Passes views and in-place digits instead of joining strings, unlike the functions above, so
  // composing the line takes no heap memory here. Without a detail the last two pieces are empty
  // and the line ends at the name.
  write_line({"error ", Digits(failure.number()), " (", failure_text(failure.code()), ") while ",
              verb(use), " ", name, detailed ? kDetailMark : "", failure.detail()});
}

void diagnose_unhandled_failure(const Failure& failure) {
  // A failure that carries no file has no use or name to report, and the pointer must not be
  // dereferenced; its line stops after the failure text.
  if (failure.file() == nullptr) {
    write_line({"error ", Digits(failure.number()), " (", failure_text(failure.code()), ")"});
  } else {
    diagnose_failure(failure, failure.file_use(), *failure.file());
  }
}

}  // namespace novrak
