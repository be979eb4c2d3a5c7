/*
 * Turns a name into resolved text and host components in one pass from left to right. resolve()
 * deals with device names, the drive prefix and the root, then feeds the remaining characters,
 * upper-cased, to a Resolver, which writes straight into the result and must be ended with
 * finish(). Names and list patterns share this path and differ in one flag, and is_dos_name() runs
 * it on a directory entry to see whether the entry comes out unchanged.
 */
#include "textio/files/name_resolution.h"

#include <array>
#include <cstring>

#include "failure/failure.h"
#include "textio/text.h"

namespace novrak {
namespace {

constexpr std::size_t kMaxBaseName = 8;
constexpr std::size_t kMaxExtension = 3;

// Each name has four characters, which names_device() relies on when it looks for the colon at
// index 4.
constexpr std::array<std::string_view, 9> kDeviceNames = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                          "LPT1", "LPT2", "LPT3", "PIPE"};

bool names_device(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return false;
  const std::string prefix = upper_cased(name.substr(0, 4));
  for (std::string_view device : kDeviceNames) {
    if (prefix == device) return true;
  }
  return false;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_refused(char c) {
  // Without the cast, a signed char of 128 or more would be negative and be refused as a control
  // byte.
  return static_cast<unsigned char>(c) < 32 ||
         (c != '\0' && std::strchr("\"+,:;<=>[]|", c) != nullptr);
}

// Builds the resolved name one character at a time, keeping the start of
// every component so that ".." can take back the component before it.
class Resolver {
 public:
  Resolver(ResolvedName& result, bool pattern) : result_(result), pattern_(pattern) {
    begin_component();
  }

  void take(char c) {
    // Tested before anything is stored, so a character that is later dropped for length can still
    // fail the name.
    if (is_refused(c) || (is_wildcard(c) && !pattern_)) raise_failure(FailureCode::kBadFileName);
    if (is_separator(c)) {
      end_component(c);
      begin_component();
    } else if (c == '.') {
      take_full_stop();
    } else {
      take_character(c);
    }
  }

  // A name ending in "." or ".." is taken as if a separator followed.
  // After the root, a name ending in a separator ends in an empty component.
  void finish() {
    if (dots_ > 0) {
      end_component('\0');
      begin_component();
    }
    // An empty component directly after the root adds nothing, so "." gives no components while
    // "A\" gives "A" and "".
    if (!empty_ || !starts_.empty()) push_component();
    // Checked only here because a later ".." may shorten a text that was too long on the way.
    if (result_.text.size() > kMaxResolvedName) raise_failure(FailureCode::kBadFileName);
  }

 private:
  void begin_component() {
    start_ = result_.text.size();
    base_.clear();
    extension_.clear();
    in_extension_ = false;
    dots_ = 0;
    empty_ = true;
  }

  void take_full_stop() {
    // A full stop that opens a component counts towards "." or ".."; a third one fails.
    if (empty_ || dots_ > 0) {
      if (dots_ == 2) raise_failure(FailureCode::kBadFileName);
      ++dots_;
    } else if (in_extension_) {
      raise_failure(FailureCode::kBadFileName);
    } else {
      in_extension_ = true;
    }
    result_.text += '.';
    empty_ = false;
  }

  void take_character(char c) {
    if (dots_ > 0) raise_failure(FailureCode::kBadFileName);
    empty_ = false;
    if (!in_extension_) {
      if (base_.size() < kMaxBaseName) {
        base_ += c;
        result_.text += c;
        return;
      }
      // The ninth character opens the extension by itself: "ABCDEFGHIJKL" becomes "ABCDEFGH.IJK"
      // and the L is dropped. A full stop after that counts as a second one and fails.
      in_extension_ = true;
      result_.text += '.';
    }
    if (extension_.size() < kMaxExtension) {
      extension_ += c;
      result_.text += c;
    }
  }

  // `separator` is '\0' when the name ends here.
  void end_component(char separator) {
    if (dots_ == 1) {
      result_.text.resize(start_);
      return;
    }
    if (dots_ == 2) {
      if (starts_.empty()) raise_failure(FailureCode::kBadFileName);
      // Cuts back to where the previous component began, which removes that component, its
      // separator and the dots together.
      result_.text.resize(starts_.back());
      starts_.pop_back();
      result_.components.pop_back();
      return;
    }
    push_component();
    result_.text += separator;
  }

  // The host form drops the blanks that pad the base name and the extension.
  void push_component() {
    std::string host(strip_trailing(base_, kBlank));
    const std::string_view extension = strip_trailing(extension_, kBlank);
    if (!extension.empty() || (pattern_ && in_extension_)) {
      host += '.';
      host += extension;
    }
    result_.components.push_back(std::move(host));
    starts_.push_back(start_);
  }

  ResolvedName& result_;
  const bool pattern_;
  // Runs parallel to result_.components: entry i is the offset in the text where component i
  // starts. Both are pushed and popped together, and empty means at the root.
  std::vector<std::size_t> starts_;
  std::size_t start_ = 0;
  std::string base_;
  std::string extension_;
  bool in_extension_ = false;
  int dots_ = 0;  // 1 or 2 while the component is "." or ".."
  bool empty_ = true;
};

ResolvedName resolve(std::string_view name, bool pattern) {
  if (name.empty()) raise_failure(FailureCode::kBadFileNameOrNumber);
  // Comes before the wildcard and character checks, so "KYBD:*" fails as a device and not as a bad
  // name.
  if (names_device(name)) raise_failure(FailureCode::kDeviceUnavailable);

  ResolvedName result;
  std::string_view rest = name;
  if (name.size() >= 2 && name[1] == ':') {
    result.drive = upper_case(name[0]);
    rest.remove_prefix(2);
  }
  result.text += result.drive;
  result.text += ':';
  if (rest.empty() || !is_separator(rest.front())) {
    // Only the current drive exists, and its current directory is its root.
    if (result.drive != kCurrentDrive) raise_failure(FailureCode::kDeviceUnavailable);
    result.text += '\\';
  } else {
    result.text += rest.front();
    rest.remove_prefix(1);
  }

  // Built only once the drive and root are in the text, since the constructor records the text's
  // length as the start of the first component.
  Resolver resolver(result, pattern);
  for (char c : rest) resolver.take(upper_case(c));
  resolver.finish();
  return result;
}

}  // namespace

bool is_wildcard(char c) { return c == '*' || c == '?'; }

ResolvedName resolve_name(std::string_view name) { return resolve(name, false); }

ResolvedName resolve_pattern(std::string_view pattern) { return resolve(pattern, true); }

bool is_dos_name(std::string_view host_name) {
  try {
    const ResolvedName resolved = resolve_name(host_name);
    // Any shortening or dropped blank shows up as a difference: "ABCDEFGHI" resolves to
    // "ABCDEFGH.I", and "A." to "A".
    return resolved.components.size() == 1 && resolved.components.front() == upper_cased(host_name);
  } catch (const Failure&) {
    return false;
  }
}

}  // namespace novrak
