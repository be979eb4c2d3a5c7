// The run, stage by stage: configuration, summary and confirmation, the
// master list indexed, the new-files list created, each BBS list compared.
#pragma once

#include "run/command_line.h"

namespace novrak {

class Console;
class FileSystem;
class TextFiles;

// Runs every stage once, in order, and returns after the last list when every
// list was read. Every other ending (a skipped list, abort, a trap's message,
// the break path) throws RunEnded; a failure no trap takes throws Failure,
// once its diagnostic is written.
// `file_system` is the one `files` works on.
void run_stages(FileSystem& file_system, TextFiles& files, Console& console,
                const CommandLine& command_line);

}  // namespace novrak
