// How a run ends. Every ending (the normal end, the operator's abort, a
// handler, the break path) throws RunEnded; the top of the program catches it,
// closes every file and restores the terminal in one place.
#pragma once

namespace novrak {

enum class ExitStatus {
  kSuccess = 0,       // normal end (skipped lists included) and the operator's abort
  kFailure = 1,       // a trap or the unhandled-failure report ended the run
  kInterrupted = 130  // Ctrl+C at the question, or SIGINT / SIGTERM / SIGHUP
};

struct RunEnded {
  ExitStatus status;
  // The break path asks for "Hit any key to return to system" after the files
  // are closed (shown only when neither standard input nor output is redirected).
  bool key_prompt = false;
};

[[noreturn]] inline void end_run(ExitStatus status, bool key_prompt = false) {
  throw RunEnded{status, key_prompt};
}

}  // namespace novrak
