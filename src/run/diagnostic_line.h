// The diagnostics on standard error: one line each, "novrak: " and a line
// feed, for the events a cron job's mail must tell (a BBS list skipped, a
// failed ending), while standard output carries the whole console to a log.
// They are written only when enable_diagnostics found standard output not a
// terminal and standard error not the same open file as standard output;
// otherwise write_diagnostic_line writes nothing.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace novrak {

// Decides once, at start, from the two descriptors, whether diagnostics are
// written (to `error_fd`). Until it is called none are.
void enable_diagnostics(int output_fd, int error_fd);

// Writes "novrak: ", the pieces and a line feed, when diagnostics are
// written; errors ignored. Every piece is escaped (escape_control_bytes).
// The line is built on the stack, so writing it needs no memory, even once
// none is left.
void write_diagnostic_line(std::initializer_list<std::string_view> pieces);

// The text with its control bytes written as escapes, as every diagnostic
// line writes them: LF, CR and tab as \n, \r and \t, the other bytes below
// 32 and 127 as \x and two lower-case hex digits. So a name copied into a
// line keeps it one line and sends nothing to a terminal.
std::string escape_control_bytes(std::string_view text);

}  // namespace novrak
