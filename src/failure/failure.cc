/*
 * Gives a failure number its message text and throws the Failure that carries it. The raising
 * functions take the step label in force at the moment of the call and hash the caller's file
 * name, so a step has to set its label before the work that can fail. The text is not stored in
 * the Failure but looked up again from its number when what() is called.
 */
#include "failure/failure.h"

namespace novrak {
std::string_view failure_text(FailureCode code) {
  switch (code) {
    case FailureCode::kIllegalFunctionCall:
      return "Illegal function call";
    case FailureCode::kOverflow:
      return "Overflow";
    case FailureCode::kOutOfMemory:
      return "Out of memory";
    case FailureCode::kTypeMismatch:
      return "Type mismatch";
    case FailureCode::kOutOfStringSpace:
      return "Out of string space";
    case FailureCode::kDeviceFault:
      return "Device fault";
    case FailureCode::kBadFileNameOrNumber:
      return "Bad file name or number";
    case FailureCode::kFileNotFound:
      return "File not found";
    case FailureCode::kFileAlreadyOpen:
      return "File already open";
    case FailureCode::kDeviceIoError:
      return "Device I/O error";
    case FailureCode::kDiskFull:
      return "Disk full";
    case FailureCode::kInputPastEndOfFile:
      return "Input past end of file";
    case FailureCode::kBadFileName:
      return "Bad file name";
    case FailureCode::kTooManyFiles:
      return "Too many files";
    case FailureCode::kDeviceUnavailable:
      return "Device unavailable";
    case FailureCode::kPermissionDenied:
      return "Permission denied";
    case FailureCode::kDiskNotReady:
      return "Disk not ready";
    case FailureCode::kDiskMediaError:
      return "Disk-media error";
    case FailureCode::kAdvancedFeatureUnavailable:
      return "Advanced feature unavailable";
    case FailureCode::kPathFileAccessError:
      return "Path/File access error";
    case FailureCode::kPathNotFound:
      return "Path not found";
  }
  // Reached by a number cast to the enum that has no enumerator, such as 54 or 200.
  return "Unprintable error";
}

CodeLocation CodeLocation::of(const char* file_name, unsigned line) {
  // FNV-1a over the file's base name, folded to 16 bits.
  std::string_view file = file_name;
  // Only the base name is hashed, so the directory of the build does not change the result; two
  // files with the same base name share a segment.
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : file) {
    hash = (hash ^ c) * 16777619u;
  }
  // The two halves are XORed: 0x12345678 gives 0x1234 ^ 0x5678 = 0x444C. The line keeps its low 16
  // bits, so 65537 becomes 1.
  return CodeLocation{static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF)),
                      static_cast<std::uint16_t>(line)};
}

// The NUL that what() needs is there because failure_text returns whole string literals; a view of
// part of a string would break this.
const char* Failure::what() const noexcept { return failure_text(code_).data(); }

void raise_failure(FailureCode code, const char* file, unsigned line) {
  throw Failure(code, current_step_label(), CodeLocation::of(file, line));
}

void raise_failure_with_detail(FailureCode code, std::string_view detail, const char* file,
                               unsigned line) {
  // Built before the throw so that the detail is copied in first; `detail` may therefore view a
  // buffer that unwinding destroys.
  Failure failure(code, current_step_label(), CodeLocation::of(file, line));
  failure.set_detail(detail);
  throw failure;
}

}  // namespace novrak
