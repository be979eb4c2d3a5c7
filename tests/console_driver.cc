// Runs a script of console operations, one per argument, on the real
// standard input and output, and ends as the program does (files aside):
// the key prompt after the break path when interactive, then restore().
// Used by the screen tests inside tmux. Steps:
//   text=T  line=T  number=N  number_line=N  end  column=N  break  raw=T
//   fill=N:C        put_text of N copies of character C
//   counter=C:N     move_to_column(C) and put_number(i) for i = 1 to N
//   ask=Q           ask_reply(Q), then put_line("[" + reply + "]") and the
//                   reply's length with put_number_line
//   prompt          key_prompt()
// In T, Q and C, \xHH stands for a byte and \\ for a backslash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "failure/failure.h"
#include "failure/run_end.h"
#include "failure/unhandled_report.h"
#include "textio/console/console.h"
#include "textio/interrupt.h"

namespace {

std::string unescape(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      bytes += '\\';
      ++i;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

void run_step(novrak::Console& console, std::string_view step) {
  const std::size_t equals = step.find('=');
  const std::string_view name = step.substr(0, equals);
  const std::string value =
      equals == std::string_view::npos ? "" : std::string(step.substr(equals + 1));
  const auto number = [&] { return static_cast<std::int16_t>(std::stoi(value)); };
  if (name == "text") {
    console.put_text(unescape(value));
  } else if (name == "line") {
    console.put_line(unescape(value));
  } else if (name == "number") {
    console.put_number(number());
  } else if (name == "number_line") {
    console.put_number_line(number());
  } else if (name == "end") {
    console.end_line();
  } else if (name == "column") {
    console.move_to_column(std::stoi(value));
  } else if (name == "break") {
    console.put_break();
  } else if (name == "raw") {
    console.write_raw(unescape(value));
  } else if (name == "fill") {
    const std::size_t colon = value.find(':');
    console.put_text(
        std::string(std::stoul(value.substr(0, colon)), unescape(value.substr(colon + 1)).at(0)));
  } else if (name == "counter") {
    const std::size_t colon = value.find(':');
    const int column = std::stoi(value.substr(0, colon));
    const long count = std::stol(value.substr(colon + 1));
    for (long i = 1; i <= count; ++i) {
      console.move_to_column(column);
      console.put_number(static_cast<std::int16_t>(i));
    }
  } else if (name == "ask") {
    const std::string reply = console.ask_reply(unescape(value));
    console.put_line("[" + reply + "]");
    console.put_number_line(static_cast<std::int16_t>(reply.size()));
  } else if (name == "prompt") {
    console.key_prompt();
  } else {
    std::fprintf(stderr, "console_driver: unknown step %.*s\n", static_cast<int>(step.size()),
                 step.data());
    std::exit(2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  novrak::install_interrupt_handlers();
  auto console = novrak::Console::open(0, 1);
  novrak::ExitStatus status = novrak::ExitStatus::kSuccess;
  try {
    for (int i = 1; i < argc; ++i) run_step(*console, argv[i]);
  } catch (const novrak::RunEnded& ended) {
    if (ended.show_break) console->put_break();
    if (ended.key_prompt && console->interactive()) console->key_prompt();
    status = ended.status;
  } catch (const novrak::Failure& failure) {
    console->write_raw(novrak::UnhandledReport(failure).text());
    if (console->interactive()) console->key_prompt();
    status = novrak::ExitStatus::kFailure;
  }
  console->restore();
  return static_cast<int>(status);
}
