#include "run/usage.h"

namespace novrak {

const std::string_view kUsageText =
    "Usage: novrak [/B] [/SHARE] [configuration-file]\n"
    "       novrak /? | --help | --version\n"
    "\n"
    "Compares other boards' file lists with the board's master list and writes\n"
    "every entry whose file name is new into the new-files list.\n"
    "\n"
    "  /B                  batch: do not ask \"A to abort, anything else runs\"\n"
    "  /SHARE              open the configuration file and master list shared\n"
    "  configuration-file  default NOVRAK.CFG in the current directory\n"
    "  /?, --help          show this text and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Switches may stand anywhere on the line, in any case. Drive C: is the\n"
    "current directory. Lists are DOS text files with CR LF line ends.\n"
    "Exit status: 0 done, 1 failed, 130 interrupted. See novrak(1).\n";

}  // namespace novrak
