// Ctrl+C and the termination signals. The handlers only set a flag; the
// reading loops and the reply editor test it and take the break path.
#pragma once

namespace novrak {

// Installs handlers for SIGINT, SIGTERM and SIGHUP (without SA_RESTART, so a
// blocked read returns), and ignores SIGXFSZ so that a file-size limit acts
// as a full disk.
void install_interrupt_handlers();

bool interrupt_requested();

class Console;

// The break path when an interrupt is pending: "*Break*" where the cursor
// stands, then the run ends with exit status 130 and the key prompt.
void break_if_interrupted(Console& console);

}  // namespace novrak
