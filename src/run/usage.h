// The texts NOVRAK prints when asked for help or for its version instead of
// running, and the command tails that ask for them: exactly one of "-H",
// "-?", "--HELP", "/?" (usage) or "-V", "--VERSION" (version), after
// upper-casing. Both texts go to standard output as they stand.
#pragma once

#include <string_view>

namespace novrak {

// The short usage text, several lines each ended by a line feed.
extern const std::string_view kUsageText;

// The version line, without a line end.
inline constexpr std::string_view kVersionText = "NOVRAK version 1.0";

// `tail` is the upper-cased command tail; true only when it is the whole
// request.
bool asks_for_usage(std::string_view tail);
bool asks_for_version(std::string_view tail);

}  // namespace novrak
