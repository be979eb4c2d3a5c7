/*
 * The handler only stores the signal's number, since throwing from it is not allowed;
 * take_break_path later turns that number into the exception that ends the run. One variable holds
 * the note, so a later signal replaces an earlier one.
 */
#include "textio/interrupt.h"

#include <csignal>
#include <initializer_list>

#include "failure/run_end.h"

namespace novrak {
namespace {

extern "C" void note_interrupt(int signal_number) { internal::interrupted = signal_number; }

}  // namespace

void install_interrupt_handlers() {
  struct sigaction action {};
  action.sa_handler = note_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal_number, &action, nullptr);
  }
  std::signal(SIGXFSZ, SIG_IGN);
  // A write to a pipe that has no reader then fails with EPIPE instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
}

void acknowledge_break() {
  // The termination signals wait while the note is read and cleared, so that
  // none arriving in between is lost.
  sigset_t termination, previous;
  sigemptyset(&termination);
  sigaddset(&termination, SIGTERM);
  sigaddset(&termination, SIGHUP);
  sigprocmask(SIG_BLOCK, &termination, &previous);
  if (internal::interrupted == SIGINT) internal::interrupted = 0;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void take_break_path() {
  // This ending stands for SIGINT and for no signal; the termination signals replace it with one
  // without the key prompt.
  RunEnded ending{ExitStatus::kInterrupted, /*key_prompt=*/true, /*show_break=*/true};
  switch (internal::interrupted) {
    case SIGTERM:
      ending = {ExitStatus::kTerminated, false, true};
      break;
    case SIGHUP:
      ending = {ExitStatus::kHangUp, false, true};
      break;
  }
  throw ending;
}

}  // namespace novrak
