// Fuzzes resolve_name with arbitrary names. A name either fails with 52, 64
// or 68 or resolves to a text of at most 128 characters: the drive, a colon,
// a separator for the root, then components that are never "." or "..", hold
// no separator and no byte below 32, and match the host components; a
// resolved text resolves to itself; and on the POSIX host a name on drive C:
// never leads out of the directory that is C:'s root.
//
// Resolving is idempotent because every rule that changes a name is settled
// by the first pass: letters are upper-cased, "." and ".." components are
// gone, a ninth base-name character already stands after a full stop and
// excess extension characters are already dropped; the blanks that pad a base
// name or an extension stay in the text, so they are read the same way again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure/failure.h"
#include "textio/files/name_resolution.h"
#include "textio/files/posix_file_system.h"

namespace {

using novrak::ResolvedName;

constexpr std::string_view kRoot = "/novrak-fuzz-root-that-does-not-exist";

void check(bool condition) {
  if (!condition) std::abort();
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::optional<ResolvedName> resolve(std::string_view name) {
  try {
    return novrak::resolve_name(name);
  } catch (const novrak::Failure& failure) {
    check(failure.number() == 52 || failure.number() == 64 || failure.number() == 68);
    return std::nullopt;
  }
}

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The host form of one component of the text: base name and extension
// without the blanks that pad them.
std::string host_component(std::string_view part) {
  const std::size_t dot = part.find('.');
  std::string host(without_trailing_blanks(part.substr(0, dot)));
  if (dot != std::string_view::npos) {
    const std::string_view extension = without_trailing_blanks(part.substr(dot + 1));
    if (!extension.empty()) host += '.' + std::string(extension);
  }
  return host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const std::optional<ResolvedName> resolved = resolve(name);
  if (!resolved) return 0;
  const std::string& text = resolved->text;

  check(text.size() >= 3 && text.size() <= novrak::kMaxResolvedName);
  check(text[1] == ':' && is_separator(text[2]));
  const bool has_drive = name.size() >= 2 && name[1] == ':';
  const char drive = has_drive ? name[0] : novrak::kCurrentDrive;
  check(text[0] == (drive >= 'a' && drive <= 'z' ? drive - 'a' + 'A' : drive));
  check(resolved->drive == text[0]);
  // A name not starting at the root is on the current drive.
  const std::string_view rest = name.substr(has_drive ? 2 : 0);
  if (rest.empty() || !is_separator(rest.front())) check(text[0] == novrak::kCurrentDrive);

  // The text after the root, split at both separators.
  std::vector<std::string_view> parts;
  const std::string_view path = std::string_view(text).substr(3);
  if (!path.empty() || !resolved->components.empty()) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
      if (i == path.size() || is_separator(path[i])) {
        parts.push_back(path.substr(start, i - start));
        start = i + 1;
      }
    }
  }
  check(parts.size() == resolved->components.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    check(part != "." && part != "..");
    for (char c : part) check(static_cast<unsigned char>(c) >= 32 && !(c >= 'a' && c <= 'z'));
    const std::string& component = resolved->components[i];
    check(component != "." && component != "..");
    check(component.find_first_of("\\/") == std::string::npos);
    check(component == host_component(part));
  }

  const std::optional<ResolvedName> again = resolve(text);
  check(again && again->text == text && again->components == resolved->components);

  if (text[0] == novrak::kCurrentDrive) {
    const std::string host = novrak::PosixFileSystem(std::string(kRoot)).host_path(*resolved);
    check(host.starts_with(kRoot));
    check(host.size() == kRoot.size() || host[kRoot.size()] == '/');
    for (std::size_t start = kRoot.size() + 1; start <= host.size();) {
      std::size_t end = host.find('/', start);
      if (end == std::string::npos) end = host.size();
      const std::string_view piece = std::string_view(host).substr(start, end - start);
      check(piece != "." && piece != "..");
      start = end + 1;
    }
  }
  return 0;
}
