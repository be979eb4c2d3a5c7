// A real terminal for tests: a private tmux server (its socket in the
// session's own temporary directory, so nothing is left in tmux's socket
// directory; no user configuration, no status line) with one window running
// a command. Keys are sent with send-keys and the screen is read with
// capture-pane; tests poll for the screen they expect until a deadline
// instead of sleeping. The window stays open after the command, showing what
// it left.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_support.h"

namespace novrak::testing {

class TmuxSession {
 public:
  // True when tmux can be run here.
  static bool available();

  // Starts the server and a width x height window running `command` through
  // /bin/sh, with TERM=xterm-256color and LANG=C.UTF-8.
  explicit TmuxSession(const std::string& command, int width = 80, int height = 25);
  ~TmuxSession();  // kills the server and removes its directory
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Types `text` as it is.
  void type(std::string_view text);
  // Presses keys by tmux name: "Enter", "BSpace", "Left", "C-c", ...
  void press(const std::string& key, int times = 1);
  // Resizes the window, as a user dragging its edge; its programs get
  // SIGWINCH.
  void resize(int width, int height);
  // From now on, appends every byte the window's programs write to the
  // terminal to the file `path` (tmux pipe-pane), escape sequences and all.
  void copy_output_to(const std::string& path);

  // The visible rows, top to bottom, without trailing blanks.
  std::vector<std::string> screen() const;
  // Row `row` (1 = top) of a screen read now.
  std::string row(int row) const;
  // The cursor: {row, column}, both from 1.
  std::pair<int, int> cursor() const;
  // The command's exit status once it has ended.
  std::optional<int> exit_status() const;

  // Reads the screen until `ready` holds for it or `seconds` pass; returns
  // whether it held. The last screen read stays in last_screen().
  bool wait_for(const std::function<bool(const std::vector<std::string>&)>& ready,
                double seconds = 30);
  // wait_for: some row contains `text`.
  bool wait_for_text(std::string_view text, double seconds = 30);
  // wait_for: the command has ended.
  bool wait_for_exit(double seconds = 30);
  const std::vector<std::string>& last_screen() const { return last_screen_; }
  // The last screen, one row per line, for failure messages.
  std::string dump() const;

 private:
  std::string tmux(const std::vector<std::string>& arguments) const;

  ScopedTempDir directory_;
  std::vector<std::string> last_screen_;
};

}  // namespace novrak::testing
