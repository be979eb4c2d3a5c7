#include "textio/interrupt.h"

#include <csignal>
#include <initializer_list>

#include "failure/run_end.h"
#include "textio/console.h"

namespace novrak {
namespace {

extern "C" void note_interrupt(int) { internal::interrupted = 1; }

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
  std::signal(SIGPIPE, SIG_IGN);
}

void take_break_path(Console& console) {
  console.put_break();
  end_run(ExitStatus::kInterrupted, true);
}

}  // namespace novrak
