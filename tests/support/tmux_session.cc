/*
 * Drives a program in a terminal by running a short-lived tmux client for each action. The
 * constructor writes the server's configuration and the window's script, then starts the server;
 * later calls reach it through the socket in the session's directory. Screen and cursor come back
 * as the client's output, while the exit status travels through a file the script writes. The
 * waiting methods poll these and keep the last screen they read for dump().
 */
#include "support/tmux_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/test_support.h"

namespace novrak::testing {
namespace {

constexpr const char* kSessionName = "novrak";
constexpr const char* kEnvironment = "/usr/bin/env";
constexpr std::chrono::milliseconds kPollInterval{50};
// The server's own settings: no status line taking a row, keys passed on at
// once.
constexpr std::string_view kConfiguration =
    "set -g status off\n"
    "set -g escape-time 0\n";
constexpr const char* kConfigurationFile = "tmux.conf";
constexpr const char* kScriptFile = "window.sh";
constexpr const char* kStatusFile = "status";
constexpr const char* kSocketFile = "tmux.sock";

// Takes the first executable tmux in PATH order. An empty result means none was found, which is
// what available() tests for.
std::string find_tmux() {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    const std::string candidate = directory + "/tmux";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string trim_right(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

}  // namespace

bool TmuxSession::available() { return !find_tmux().empty(); }

TmuxSession::TmuxSession(const std::string& command, int width, int height) {
  // Both files must be in place before new-session, which makes the server read the one and the
  // window run the other.
  write_file(directory_.file(kConfigurationFile), kConfiguration);
  // The window's shell waits for the command itself and keeps the window
  // open: tmux's own notice of an ended command would scroll the window.
  write_file(directory_.file(kScriptFile),
             command + "\necho $? > " + directory_.file(kStatusFile) + "\nexec sleep 100000\n");
  // With -d no client attaches, so the tests need no terminal of their own and the size comes from
  // -x and -y.
  tmux({"new-session", "-d", "-s", kSessionName, "-x", std::to_string(width), "-y",
        std::to_string(height),
        "exec env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 sh " +
            directory_.file(kScriptFile)});
}

// Members are destroyed after this body, so the socket is still there for kill-server to use, and
// the directory goes afterwards.
TmuxSession::~TmuxSession() { tmux({"kill-server"}); }

std::string TmuxSession::tmux(const std::vector<std::string>& arguments) const {
  // The first -u is for env and removes TMUX, so a test run inside tmux does not look like a
  // nested session. The second is tmux's own and makes it use UTF-8.
  std::vector<std::string> all = {"-u",           "TMUX",
                                  "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                  find_tmux(),    "-u",
                                  "-S",           directory_.file(kSocketFile),
                                  "-f",           directory_.file(kConfigurationFile)};
  all.insert(all.end(), arguments.begin(), arguments.end());
  ProcessOptions options;
  options.timeout_seconds = 20;
  return run_process(kEnvironment, all, options).output;
}

void TmuxSession::type(std::string_view text) {
  // With -l the text is taken literally: "Enter" types five letters instead of pressing the key.
  tmux({"send-keys", "-t", kSessionName, "-l", std::string(text)});
}

void TmuxSession::press(const std::string& key, int times) {
  std::vector<std::string> arguments = {"send-keys", "-t", kSessionName};
  // All repeats travel in one send-keys command, so pressing "Left" three times starts a single
  // client.
  for (int i = 0; i < times; ++i) arguments.push_back(key);
  tmux(arguments);
}

void TmuxSession::resize(int width, int height) {
  tmux({"resize-window", "-t", kSessionName, "-x", std::to_string(width), "-y",
        std::to_string(height)});
}

void TmuxSession::copy_output_to(const std::string& path) {
  // The single quotes let the path hold blanks, but it must not contain a single quote itself.
  tmux({"pipe-pane", "-t", kSessionName, "cat >> '" + path + "'"});
}

std::vector<std::string> TmuxSession::screen() const {
  std::stringstream lines(tmux({"capture-pane", "-p", "-t", kSessionName}));
  std::vector<std::string> rows;
  // A blank row stays in the list as an empty string, which keeps index 0 the top row and index 4
  // the fifth.
  for (std::string line; std::getline(lines, line);) rows.push_back(trim_right(line));
  return rows;
}

std::string TmuxSession::row(int row) const {
  const auto rows = screen();
  // A row number outside the screen gives the same empty string as a blank row.
  return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[row - 1] : "";
}

std::pair<int, int> TmuxSession::cursor() const {
  std::stringstream values(
      tmux({"display-message", "-p", "-t", kSessionName, "#{cursor_y} #{cursor_x}"}));
  // tmux counts from 0, so its "4 0" becomes {5, 1}. If the client printed nothing, both values
  // stay -1 and the result is {0, 0}, which is no valid position.
  int row = -1, column = -1;
  values >> row >> column;
  return {row + 1, column + 1};
}

std::optional<int> TmuxSession::exit_status() const {
  const auto status = read_file(directory_.file(kStatusFile));
  // The shell creates the file before echo fills it, so only a final newline shows that the number
  // is complete. An empty file still counts as a running command.
  if (!status || !status->ends_with('\n')) return std::nullopt;
  return std::stoi(*status);
}

bool TmuxSession::wait_for(const std::function<bool(const std::vector<std::string>&)>& ready,
                           double seconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  for (;;) {
    // The screen is read and tested before the deadline is looked at, so even a wait of 0 seconds
    // tests it once. The screen kept is the very one `ready` judged.
    last_screen_ = screen();
    if (ready(last_screen_)) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool TmuxSession::wait_for_text(std::string_view text, double seconds) {
  return wait_for(
      [&](const std::vector<std::string>& rows) {
        // Rows are searched one by one, so text that wraps onto a second row is not found.
        for (const auto& row : rows) {
          if (row.find(text) != std::string::npos) return true;
        }
        return false;
      },
      seconds);
}

bool TmuxSession::wait_for_exit(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  while (!exit_status()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  // Reads the screen again after the end, so last_screen() includes the command's final output. On
  // a timeout it keeps the screen of an earlier wait.
  last_screen_ = screen();
  return true;
}

std::string TmuxSession::dump() const {
  std::string text;
  for (std::size_t i = 0; i < last_screen_.size(); ++i) {
    text += std::to_string(i + 1) + "|" + last_screen_[i] + "\n";
  }
  return text;
}

}  // namespace novrak::testing
