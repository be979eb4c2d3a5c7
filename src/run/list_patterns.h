// List patterns: an /ADDLIST= value with '*' or '?' in any component stands
// for every file it matches, each a list of its own with the pattern's header
// and start column. The last component matches files, every other one
// directories, following links; an entry matches only when a DOS name
// reaches it exactly, and entries whose names differ only in case are one
// match. Matches come in the order of their resolved names, component by
// component, byte by byte. The configuration file and the master list never
// match, nor the new-files list's own name; a file under another name that is
// the new-files list does, and is refused as an input later.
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
// matches nothing stays one list under its own name. Raises 6 when more than
// kMaxLists lists result. A directory that cannot be listed raises its
// failure, or, given `listing_failed`, is passed to it and its pattern stays
// one list.
void expand_list_patterns(FileSystem& file_system, RunSettings& settings,
                          const ListingFailed& listing_failed = nullptr);

}  // namespace novrak
