// Ctrl+C and the termination signals. The handlers only note the signal; the
// reading loops and the reply editor look at it and take the break path.
#pragma once

#include <csignal>

namespace novrak {

// Installs handlers for SIGINT, SIGTERM and SIGHUP (without SA_RESTART, so a
// blocked read returns), and ignores SIGXFSZ so that a file-size limit acts
// as a full disk.
void install_interrupt_handlers();

namespace internal {
inline volatile std::sig_atomic_t interrupted = 0;  // the signal's number, 0 for none
}  // namespace internal

inline bool interrupt_requested() { return internal::interrupted != 0; }

// The break path: the run ends with RunEnded marked to show "*Break*" where
// the console's cursor stands, with the exit status of the signal noted (of
// SIGINT when none is, as for Ctrl+C read from the keyboard).
[[noreturn]] void take_break_path();

// Forgets a noted Ctrl+C (SIGINT), which the break path has acted on, so that
// the key prompt after it can wait; a noted termination signal stays.
void acknowledge_break();

// Takes the break path when an interrupt is pending.
inline void stop_if_interrupted() {
  if (interrupt_requested()) take_break_path();
}

}  // namespace novrak
