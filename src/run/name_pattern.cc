#include "run/name_pattern.h"

#include <algorithm>
#include <string>
#include <vector>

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

// The components of a name of a file, without the empty ones; none when the
// name ends in a separator.
std::vector<std::string_view> file_components(const ResolvedName& name) {
  std::vector<std::string_view> components;
  if (name.components.empty() || name.components.back().empty()) return components;
  for (const std::string& component : name.components) {
    if (!component.empty()) components.push_back(component);
  }
  return components;
}

}  // namespace

bool component_matches(std::string_view pattern, std::string_view name) {
  if (pattern.ends_with(kFullStop)) {
    return !has_full_stop(name) && wildcard_match(pattern.substr(0, pattern.size() - 1), name);
  }
  if (wildcard_match(pattern, name)) return true;
  return pattern.ends_with(kAnyExtension) && !has_full_stop(name) &&
         wildcard_match(pattern.substr(0, pattern.size() - kAnyExtension.size()), name);
}

bool name_matches_pattern(const ResolvedName& pattern, const ResolvedName& name) {
  if (pattern.drive != name.drive) return false;
  const std::vector<std::string_view> wanted = file_components(pattern);
  const std::vector<std::string_view> given = file_components(name);
  return !wanted.empty() && std::ranges::equal(wanted, given, component_matches);
}

}  // namespace novrak
