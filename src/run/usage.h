// The texts NOVRAK prints when asked for help or for its version instead of
// running: a command tail of exactly "/?" or "--HELP", or "--VERSION" (after
// upper-casing). Both go to standard output as they stand.
#pragma once

#include <string_view>

namespace novrak {

// The short usage text, several lines each ended by a line feed.
extern const std::string_view kUsageText;

// The version line, without a line end.
inline constexpr std::string_view kVersionText = "NOVRAK version 1.0";

}  // namespace novrak
