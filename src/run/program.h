// The whole program: the console and the text files set up, the stages run,
// and every ending brought to one place that closes the files, restores the
// terminal and picks the exit status.
#pragma once

namespace novrak {

class Console;
class FileSystem;

// Runs NOVRAK with the given arguments on the host files of `host`, whose
// names are host names exactly (a snapshot of each directory the run looks
// into matches DOS names to them); returns the exit status.
int run_program(int argc, const char* const* argv, FileSystem& host, Console& console);

// As above, on the real file system rooted at the current directory and the
// real console on standard input and output.
int run_program(int argc, const char* const* argv);

}  // namespace novrak
