/*
 * Gives tests a temporary directory, whole-file helpers and a way to run a program with its
 * standard streams redirected. The runner forks, sets up the child's descriptors and limits before
 * starting the program, and then feeds input and collects both outputs in one poll loop, so that
 * neither process waits on a full pipe while the other does the same. The loop ends when both
 * outputs reach their end or the deadline passes, and the child is then reaped for its status.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace novrak::testing {

ScopedTempDir::ScopedTempDir() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp overwrites the six X's in place, so the pattern must be a writable string; afterwards
  // it holds the real directory name.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/novrak-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScopedTempDir::~ScopedTempDir() {
  // Errors go into this code because a destructor must not throw.
  std::error_code ignored;
  // Tests may leave read-only files and directories behind; make them removable.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator enters a directory only on the next increment, so the rights added here come in
    // time to list it. With nofollow, a symbolic link never changes the mode of a target outside
    // the tree.
    std::filesystem::permissions(
        it->path(), std::filesystem::perms::owner_all,
        std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string ScopedTempDir::file(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void write_file(const std::string& path, std::string_view bytes) {
  std::filesystem::path p(path);
  // A bare file name has an empty parent path, and so no directory to create.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream failed, so this one test covers opening and writing.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool file_exists(const std::string& path) {
  std::error_code ignored;
  // symlink_status looks at the link itself, so a dangling link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::string crlf(std::string_view text) {
  std::string result;
  for (char c : text) {
    // A line feed that already follows a CR gets another one: "a\r\n" becomes "a\r\r\n".
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

namespace {

// Makes a single read of at most 65536 bytes. At end of file nothing is appended, and run_process
// takes the unchanged length as its sign that the pipe is finished.
void drain(int fd, std::string& into) {
  char buffer[65536];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<size_t>(n));
}

}  // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& arguments,
                          const ProcessOptions& options) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (options.input) {
      dup2(in_pipe[0], 0);
    } else {
      int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
    }
    dup2(out_pipe[1], 1);
    dup2(options.errors_to_output ? out_pipe[1] : err_pipe[1], 2);
    // The child must drop its own copy of in_pipe[1] above all: while it held that write end, its
    // standard input could never reach end of file.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      close(fd);
    }
    if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0) {
      // _exit leaves out the exit handlers and buffered output copied from the test process.
      // Status 126 means the directory could not be entered, 127 that the program could not be
      // started.
      _exit(126);
    }
    for (const auto& [resource, bytes] : {std::pair{RLIMIT_FSIZE, options.file_size_limit},
                                          std::pair{RLIMIT_AS, options.address_space_limit}}) {
      if (!bytes) continue;
      struct rlimit limit {};
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(*bytes);
      setrlimit(resource, &limit);
    }
    if (options.open_files_limit) {
      // Descriptors inherited from the test runner would count against it.
      close_range(3, ~0U, 0);
      struct rlimit limit {};
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(*options.open_files_limit);
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    // This comes after the redirections, which would fill the numbers again; the program then
    // starts with them free.
    for (const int fd : options.closed_descriptors) close(fd);
    std::vector<char*> argv;
    // NOVRAK_TEST_VALGRIND=1 runs every program under valgrind's memory
    // checker; any error it finds ends the program with status 99.
    const char* valgrind = std::getenv("NOVRAK_TEST_VALGRIND");
    const bool checked = valgrind != nullptr && std::string_view(valgrind) == "1";
    std::string valgrind_path = "/usr/bin/valgrind";
    std::string quiet = "-q";
    std::string error_status = "--error-exitcode=99";
    if (checked) {
      argv.push_back(valgrind_path.data());
      argv.push_back(quiet.data());
      argv.push_back(error_status.data());
    }
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // If the parent kept the write ends of the output pipes, it would never see end of file on them,
  // even after the child had ended.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);

  ProcessResult result;
  std::string_view pending_input = options.input ? std::string_view(*options.input) : "";
  int input_fd = in_pipe[1];
  if (pending_input.empty()) {
    close(input_fd);
    input_fd = -1;
  } else {
    // A blocking write of more than the pipe holds could stop the parent while the child waits for
    // its full output pipe to be emptied.
    fcntl(input_fd, F_SETFL, O_NONBLOCK);
  }
  // A child may end without reading all its input. The write then fails with an error instead of a
  // signal that would end the test process. The setting is process-wide and stays after this call.
  signal(SIGPIPE, SIG_IGN);
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::milliseconds(static_cast<long>(options.timeout_seconds * 1000));
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {input_fd, POLLOUT, 0}};
    int wait_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now())
                                       .count());
    if (wait_ms <= 0) {
      // What was collected so far is kept, and the killed child is reported as 128 + 9 = 137.
      kill(pid, SIGKILL);
      break;
    }
    // The input entry is last in the array, so a count of 2 leaves it out once input is finished.
    // A poll interrupted by a signal goes round again with the remaining time worked out afresh.
    if (poll(fds, input_fd >= 0 ? 3 : 2, wait_ms) < 0) continue;
    // A hang-up can arrive with bytes still in the pipe, so the stream counts as ended only when a
    // read adds nothing.
    if (out_open && (fds[0].revents & (POLLIN | POLLHUP))) {
      size_t before = result.output.size();
      drain(out_pipe[0], result.output);
      if (result.output.size() == before) out_open = false;
    }
    if (err_open && (fds[1].revents & (POLLIN | POLLHUP))) {
      size_t before = result.errors.size();
      drain(err_pipe[0], result.errors);
      if (result.errors.size() == before) err_open = false;
    }
    if (input_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(input_fd, pending_input.data(), pending_input.size());
      if (n > 0) pending_input.remove_prefix(static_cast<size_t>(n));
      // Closing gives the child its end of file. A write error, as when the reader has gone, drops
      // the input that is left.
      if (n < 0 || pending_input.empty()) {
        close(input_fd);
        input_fd = -1;
      }
    }
  }
  if (input_fd >= 0) close(input_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace novrak::testing
