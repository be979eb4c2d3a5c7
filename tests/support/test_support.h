// Shared helpers for tests: a scoped temporary directory, whole-file reads and
// writes, and a runner that starts a program and collects what it printed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace novrak::testing {

// True in a build with the address sanitizer, whose own memory use hides the
// program's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A fresh directory under $TMPDIR (or /tmp), removed with its contents when
// the object goes out of scope.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string file(std::string_view relative) const;

 private:
  std::string path_;
};

// Writes `bytes` to `path`, creating parent directories as needed.
void write_file(const std::string& path, std::string_view bytes);
// The file's bytes; std::nullopt when it does not exist.
std::optional<std::string> read_file(const std::string& path);
bool file_exists(const std::string& path);

// Text with every "\n" turned into CR LF, for writing list files readably.
std::string crlf(std::string_view text);

struct ProcessResult {
  int exit_status = -1;  // the exit status, or 128 + signal number
  std::string output;    // standard output
  std::string errors;    // standard error
};

struct ProcessOptions {
  std::string working_directory;
  // Standard input's bytes; std::nullopt gives /dev/null.
  std::optional<std::string> input;
  // Maximum file size (RLIMIT_FSIZE) for the child, in bytes.
  std::optional<long> file_size_limit;
  // Maximum number of open descriptors (RLIMIT_NOFILE) for the child, which
  // then inherits none beyond standard input, output and error.
  std::optional<long> open_files_limit;
  // Standard error is the same pipe as standard output (as `2>&1`); all of
  // it is then collected in `output`.
  bool errors_to_output = false;
  // Maximum address space (RLIMIT_AS) for the child, in bytes.
  std::optional<long> address_space_limit;
  // Descriptors of 0, 1 and 2 that the child starts with closed; its output
  // on a closed one is not collected.
  std::vector<int> closed_descriptors;
  double timeout_seconds = 60;
};

// Runs `program` with `arguments`, standard input, output and error
// redirected (never a terminal), and waits for it to end. With the
// environment variable NOVRAK_TEST_VALGRIND=1 the program runs under
// valgrind, which makes it end with status 99 on any memory error.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& arguments,
                          const ProcessOptions& options);

}  // namespace novrak::testing
