// DOS-style name resolution: turns a file name as the program holds it into
// the resolved name ("C:\LISTS\OTHER.LST") and the host components of that
// name. A pure function of its argument; a bad name raises a Failure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace novrak {

// The current drive. Its current directory is always its root.
constexpr char kCurrentDrive = 'C';
// The longest resolved name accepted.
constexpr std::size_t kMaxResolvedName = 128;

struct ResolvedName {
  // The drive letter, a colon, the path from the root: at most 128
  // characters, letters upper-cased, both separators kept as written.
  std::string text;
  // The drive letter (upper-cased first character of a "X:" prefix).
  char drive = kCurrentDrive;
  // The components after the root, in order, with the blanks that pad a base
  // name or an extension dropped ("MY.CF " gives "MY.CF"). A component may be
  // empty (two separators in a row, or a name ending in a separator); none
  // is "." or "..", and none holds a separator or a byte below 32.
  std::vector<std::string> components;
};

// Resolves `name`. Raises 52 for an empty name, 68 for a device name or a
// drive other than the current one in a name not starting at the root, and 64
// for a bad name: a refused character, a wildcard, a base name over 8
// characters followed by a full stop, a misplaced full stop, ".." at the root,
// or a resolved name over 128 characters.
ResolvedName resolve_name(std::string_view name);

// True for the wildcards of a list pattern, '*' and '?'.
bool is_wildcard(char c);

// Resolves a list pattern like a name, with '*' and '?' taken as characters
// of a base name or an extension. A component whose full stop has nothing
// after it keeps the full stop ("*." stays "*."), which names without an
// extension are matched by. Raises as resolve_name, but never for a wildcard.
ResolvedName resolve_pattern(std::string_view pattern);

// True when the directory entry `host_name` is exactly what the last
// component of some name resolves to, without regard to case: at most 8 + 3
// characters a resolved name allows, no blank padding either part, and
// neither "." nor "..".
bool is_dos_name(std::string_view host_name);

}  // namespace novrak
