// The wildcards of a list pattern: '*' stands for any run of characters, none
// included, and '?' for exactly one. A pattern component ending in ".*" also
// matches a name without a full stop whose base matches what precedes it, and
// one ending in "." matches only names without a full stop.
#pragma once

#include <string_view>

#include "textio/files/name_resolution.h"

namespace novrak {

// True when the resolved pattern component `pattern` (upper case, as
// resolve_pattern gives it) matches the upper-cased entry name `name`.
bool component_matches(std::string_view pattern, std::string_view name);

// True when the resolved `pattern` would match a file of the resolved name
// `name` if one were there: the same drive, and each component of the name
// matched by the pattern's component in the same place, the empty ones of
// both (two separators in a row) passed over. A pattern or a name that ends
// in a separator names a directory and matches no file.
bool name_matches_pattern(const ResolvedName& pattern, const ResolvedName& name);

}  // namespace novrak
