#include "run/name_pattern.h"

namespace novrak {
namespace {

constexpr char kAnyRun = '*';
constexpr char kAnyOne = '?';
constexpr char kFullStop = '.';
constexpr std::string_view kAnyExtension = ".*";

// Plain wildcard matching; after a mismatch the last '*' takes one more
// character, which is enough since a later '*' can take what an earlier one
// would.
bool wildcard_match(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == kAnyOne || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == kAnyRun) {
      star = p++;
      star_name = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == kAnyRun) ++p;
  return p == pattern.size();
}

bool has_full_stop(std::string_view name) { return name.find(kFullStop) != std::string_view::npos; }

}  // namespace

bool component_matches(std::string_view pattern, std::string_view name) {
  if (pattern.ends_with(kFullStop)) {
    return !has_full_stop(name) && wildcard_match(pattern.substr(0, pattern.size() - 1), name);
  }
  if (wildcard_match(pattern, name)) return true;
  return pattern.ends_with(kAnyExtension) && !has_full_stop(name) &&
         wildcard_match(pattern.substr(0, pattern.size() - kAnyExtension.size()), name);
}

bool plain_wildcard_match(std::string_view pattern, std::string_view name) {
  return wildcard_match(pattern, name);
}

}  // namespace novrak
