#include "run/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "failure/failure.h"
#include "failure/out_of_memory.h"
#include "failure/run_end.h"
#include "failure/unhandled_report.h"
#include "run/command_line.h"
#include "run/configuration_check.h"
#include "run/diagnostic_line.h"
#include "run/driver.h"
#include "run/run_messages.h"
#include "run/usage.h"
#include "textio/console/console.h"
#include "textio/files/directory_cache.h"
#include "textio/files/posix_file_system.h"
#include "textio/files/text_files.h"
#include "textio/interrupt.h"

namespace novrak {
namespace {

void write_standard_output(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Help and version answer only a command tail that is exactly the request, so
// every other tail still names a configuration file.
bool answer_information_request(std::string_view tail) {
  if (asks_for_usage(tail)) {
    write_standard_output(kUsageText);
    return true;
  }
  if (asks_for_version(tail)) {
    write_standard_output(std::string(kVersionText) + "\n");
    return true;
  }
  return false;
}

// A check writes its report to standard output as it stands, and nothing
// to standard error; it needs neither the console nor the break handlers.
std::optional<ExitStatus> answer_check_request(std::string_view tail) {
  const std::optional<std::string> checked = check_request(tail);
  if (!checked) return std::nullopt;
  PosixFileSystem host;
  DirectoryCache file_system(host);
  const CheckReport report = check_configuration(file_system, parse_command_line(*checked));
  write_standard_output(report.text);
  return report.problems == 0 ? ExitStatus::kSuccess : ExitStatus::kFailure;
}

// A closed standard descriptor would be the next file's number, and the
// console's text would then land in that file: each is opened on /dev/null.
// Taken in order, the lowest free number open() gives is the closed one.
void open_closed_standard_descriptors() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
}

// A failure before the console is made: the report goes to standard output
// as it is. Needs no memory.
int end_before_console(const Failure& failure) {
  write_standard_output(UnhandledReport(failure).text());
  diagnose_unhandled_failure(failure);
  return static_cast<int>(ExitStatus::kFailure);
}

}  // namespace

int run_program(int argc, const char* const* argv, FileSystem& host, Console& console) {
  // Each host directory the run looks into is listed once.
  DirectoryCache file_system(host);
  TextFiles files(file_system);
  set_step_label(step::kDriver);
  ExitStatus status = ExitStatus::kSuccess;
  bool diagnosed = false;  // the failure's diagnostic is written already
  try {
    out_of_memory_as_failure([&] {
      bool key_prompt = false;
      bool broken = false;
      try {
        run_stages(file_system, files, console, parse_command_line(command_tail(argc, argv)));
        set_step_label(step::kDriver);
      } catch (const RunEnded& ending) {
        if (ending.show_break) console.put_break();
        status = ending.status;
        key_prompt = ending.key_prompt;
        broken = ending.show_break;
      } catch (const Failure&) {
        diagnosed = true;
        throw;
      }
      files.close_all();
      console.flush();
      if (key_prompt && console.interactive()) {
        console.key_prompt();
      } else if (broken) {
        // No prompt follows "*Break*": its line is ended, so that a log's
        // next line or the shell's prompt does not join it.
        console.end_line();
      }
    });
  } catch (const Failure& failure) {
    // A failure no trap takes, a failure inside a handler, or one while the
    // files were closed at the end; running out of memory among them.
    console.write_raw(UnhandledReport(failure).text());
    if (!diagnosed) diagnose_unhandled_failure(failure);
    try {
      files.close_all();
    } catch (const Failure&) {
      // The file that failed to close has been released; nothing is left to report.
    }
    if (console.interactive()) console.key_prompt();
    status = ExitStatus::kFailure;
  }
  console.flush();
  console.restore();
  return static_cast<int>(status);
}

int run_program(int argc, const char* const* argv) {
  open_closed_standard_descriptors();
  enable_diagnostics(STDOUT_FILENO, STDERR_FILENO);
  if (!keep_memory_reserve()) {
    // Raising a failure takes memory that is not there.
    return end_before_console(
        Failure(FailureCode::kOutOfMemory, step::kDriver, CodeLocation::of(__FILE__, __LINE__)));
  }
  try {
    return out_of_memory_as_failure([&] {
      const std::string tail = command_tail(argc, argv);
      if (answer_information_request(tail)) return 0;
      if (const std::optional<ExitStatus> checked = answer_check_request(tail)) {
        return static_cast<int>(*checked);
      }
      install_interrupt_handlers();
      PosixFileSystem file_system;
      const auto console = Console::open(STDIN_FILENO, STDOUT_FILENO);
      return run_program(argc, argv, file_system, *console);
    });
  } catch (const Failure& failure) {
    // Memory ran out before the console was made.
    return end_before_console(failure);
  }
}

}  // namespace novrak
