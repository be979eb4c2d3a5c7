// Ctrl+C and the termination signals. The handlers only set a flag; the
// reading loops and the reply editor test it and take the break path.
#pragma once

#include <csignal>

namespace novrak {

// Installs handlers for SIGINT, SIGTERM and SIGHUP (without SA_RESTART, so a
// blocked read returns), and ignores SIGXFSZ so that a file-size limit acts
// as a full disk.
void install_interrupt_handlers();

namespace internal {
inline volatile std::sig_atomic_t interrupted = 0;
}  // namespace internal

inline bool interrupt_requested() { return internal::interrupted != 0; }

class Console;

// The break path: "*Break*" where the cursor stands, then the run ends with
// exit status 130 and the key prompt.
[[noreturn]] void take_break_path(Console& console);

// Takes the break path when an interrupt is pending.
inline void break_if_interrupted(Console& console) {
  if (interrupt_requested()) take_break_path(console);
}

}  // namespace novrak
