// List patterns: an /ADDLIST= value with '*' or '?' in any component stands
// for every file it matches, each a list of its own with the pattern's header
// and start column. The last component matches files, every other one
// directories, following links; an entry matches only when a DOS name
// reaches it exactly, and entries whose names differ only in case are one
// match. Matches come in the order of their resolved names, component by
// component, byte by byte. A whole component "**" stands for any number of
// directories, none included, up to 32 deep, taken depth first (a directory
// before those in it); links that lead back to a directory on its way down
// are not entered, and a file it reaches twice is one match. The
// configuration file and the master list never match, nor the new-files
// list's own name; a file under another name that is the new-files list
// does, and is refused as an input later.
#pragma once

#include <functional>
#include <string_view>

#include "failure/failure.h"
#include "run/run_settings.h"

namespace novrak {

class FileSystem;

// True when the list's path is a pattern; after expansion, a pattern that
// matched nothing.
bool is_list_pattern(std::string_view path);

// Takes a pattern whose directories could not all be listed, and the failure.
using ListingFailed = std::function<void(const ListEntry& pattern, const Failure& failure)>;

// Replaces each pattern in settings.lists by the lists it matches, shown and
// opened by their resolved names ("C:\CDROM\CPM\FILES.BBS"). A pattern that
// matches nothing stays one list under its own name. Raises 6 as soon as
// one list more than kMaxLists would result, and 7 when memory runs out. A
// pattern that is a bad name (64) or a directory that cannot be listed
// raises its failure, or, given `listing_failed`, is passed to it and its
// pattern stays one list. A pending interrupt takes the break path.
void expand_list_patterns(FileSystem& file_system, RunSettings& settings,
                          const ListingFailed& listing_failed = nullptr);

}  // namespace novrak
