/*
 * Holds the help text and decides whether a command tail asks for that text or for the version.
 * Both questions go through one exact search over a small constant table, so the answer depends on
 * the tail alone and nothing is printed or changed here. The caller upper-cases the tail first and
 * acts on the answer.
 */
#include "run/usage.h"

#include <algorithm>
#include <array>

namespace novrak {
namespace {

// Entries are upper case because the comparison is exact: a "-h" listed here would never match an
// upper-cased tail. Keep the size equal to the number of entries: a larger size fills the rest
// with empty views, and an empty tail would then count as a request for help.
constexpr std::array<std::string_view, 4> kUsageRequests = {"-H", "-?", "--HELP", "/?"};
constexpr std::array<std::string_view, 2> kVersionRequests = {"-V", "--VERSION"};

// N is deduced from the table, so tables of different lengths share this one search.
template <std::size_t N>
bool is_one_of(std::string_view tail, const std::array<std::string_view, N>& requests) {
  // Views compare by length and content, so a prefix is no match: "--HELP" is found by its own
  // entry, not by "-H", and "-H X" is not found at all.
  return std::find(requests.begin(), requests.end(), tail) != requests.end();
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; without it, a const
// at namespace scope would be local to this file. The adjacent literals join into one, so each
// line needs its own \n. The view refers to static storage and stays valid for the whole run.
const std::string_view kUsageText =
    "Usage: novrak [/B] [/SHARE] [/Q] [configuration-file]\n"
    "       novrak --check [/SHARE] [configuration-file]\n"
    "       novrak -h | -? | --help | /?\n"
    "       novrak -v | --version\n"
    "\n"
    "Compares other boards' file lists with the board's master list and writes\n"
    "every entry whose file name is new into the new-files list.\n"
    "\n"
    "  /B                  batch: do not ask \"A to abort, anything else runs\"\n"
    "  /SHARE              accepted for DOS; changes nothing on Linux\n"
    "  /Q                  quiet, for logs: when the output is not a terminal,\n"
    "                      each file's line is written once, with its last\n"
    "                      count; at the end a line of totals (lists read,\n"
    "                      skipped, new entries)\n"
    "  configuration-file  default NOVRAK.CFG in the current directory\n"
    "  --check             check the configuration and every file it names, one\n"
    "                      line per problem; writes and asks nothing; exit\n"
    "                      status 0 without problems, 1 with\n"
    "  -h, --help          show this text and exit\n"
    "  -v, --version       show the version and exit\n"
    "\n"
    "Switches may stand anywhere on the line, in any case. Drive C: is the\n"
    "current directory. CR, LF or CR LF end a line of a list; a byte-order\n"
    "mark that opens a file is dropped. An /ADDLIST= value may hold the\n"
    "wildcards * and ? (C:\\CDROM\\*\\FILES.BBS), and ** as a whole component\n"
    "for any number of directories (C:\\CDROM\\**\\FILES.BBS). A list that is an\n"
    "archive (ZIP, LZH, RAR, 7-Zip, tar, ...; or one .GZ, .BZ2 or .XZ file) is\n"
    "read as the text files inside, each a list of its own:\n"
    "C:\\IN\\NIGHTOWL.ZIP\\FILES.BBS names one member, C:\\IN\\*.ZIP\\*.BBS\n"
    "matches members; a damaged archive is cut short, what was read kept.\n"
    "\n"
    "A file entry starts in the list's start column with its name: dotted\n"
    "(FOO.ZIP, ending at the first blank or tab) or as DIR prints it\n"
    "(FOO      ZIP). A tab counts as a blank. In the configuration file:\n"
    "  /MULTILINE          also copy the indented lines under a new entry\n"
    "  /ANYCASE            also accept lower-case 8.3 names (foo.zip)\n"
    "  /DROPEMPTY          write a list's header only above its first new entry\n"
    "  (a line with =NO or =OFF after the keyword switches it off)\n"
    "\n"
    "Exit status:\n"
    "  0    done, every BBS list read; also when the operator aborts\n"
    "  1    failed\n"
    "  2    done, but some BBS lists were skipped as not found or cut short\n"
    "       where reading them failed\n"
    "  129  ended by SIGHUP\n"
    "  130  ended by Ctrl+C (SIGINT)\n"
    "  143  ended by SIGTERM\n"
    "See novrak(1).\n";

// A request combined with anything else does not count: "/B -H" gives false.
bool asks_for_usage(std::string_view tail) { return is_one_of(tail, kUsageRequests); }

bool asks_for_version(std::string_view tail) { return is_one_of(tail, kVersionRequests); }

}  // namespace novrak
