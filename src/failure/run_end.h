// How a run ends. Every ending (the normal end, the operator's abort, a
// handler, the break path) throws RunEnded; the top of the program catches it,
// closes every file and restores the terminal in one place.
#pragma once

namespace novrak {

// No ending uses 127: a shell or the dynamic loader ends with it when the
// program could not be started, and a run must never look like that.
enum class ExitStatus {
  kSuccess = 0,        // normal end and the operator's abort
  kFailure = 1,        // a trap or the unhandled-failure report ended the run
  kListsSkipped = 2,   // normal end, but a BBS list could not be opened
  kHangUp = 129,       // SIGHUP
  kInterrupted = 130,  // Ctrl+C (SIGINT)
  kTerminated = 143,   // SIGTERM
};

struct RunEnded {
  ExitStatus status;
  // "Hit any key to return to system" after the files are closed (shown only
  // when neither standard input nor output is redirected).
  bool key_prompt = false;
  // The break path: "*Break*" where the console's cursor stands.
  bool show_break = false;
};

[[noreturn]] inline void end_run(ExitStatus status, bool key_prompt = false) {
  throw RunEnded{status, key_prompt};
}

}  // namespace novrak
