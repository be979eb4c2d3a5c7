// The wildcards of a list pattern: '*' stands for any run of characters, none
// included, and '?' for exactly one. A pattern component ending in ".*" also
// matches a name without a full stop whose base matches what precedes it, and
// one ending in "." matches only names without a full stop.
#pragma once

#include <string_view>

namespace novrak {

// True when the resolved pattern component `pattern` (upper case, as
// resolve_pattern gives it) matches the upper-cased entry name `name`.
bool component_matches(std::string_view pattern, std::string_view name);

// True when `pattern` matches the whole of `name` with its '*' and '?'
// alone, without the rules for full stops.
bool plain_wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace novrak
