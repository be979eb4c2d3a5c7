// Failures of the run. Every operation that fails throws one Failure: the
// failure number, the label of the step in which it arose and the location of
// the raising call. Only the traps and the top of the program catch it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace novrak {

// The number of a failure; its values are the numbers the messages show.
enum class FailureCode : std::uint16_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kDeviceFault = 25,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kAdvancedFeatureUnavailable = 73,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The message text of a failure number; "Unprintable error" for numbers
// without a text of their own.
std::string_view failure_text(FailureCode code);

// What was being done with the file a failure concerned.
enum class FileUse { kOpening, kReading, kWriting, kClosing };

// Which step of the program was running when a failure arose.
using StepLabel = std::uint16_t;
namespace step {
constexpr StepLabel kDriver = 0;
constexpr StepLabel kScanBody = 4;
constexpr StepLabel kScanEnd = 5;  // closing the list, showing the count
constexpr StepLabel kConfigurationHandler = 40000;
constexpr StepLabel kMasterHandler = 40010;
constexpr StepLabel kScanHandler = 40020;
constexpr StepLabel kNotFoundHandler = 40100;
constexpr StepLabel kStripTrailing = 108;
}  // namespace step

// The label that failures raised from now on carry. The driver and the scan
// pass set it as they move from step to step; it starts at step::kDriver.
namespace internal {
inline StepLabel step_label = step::kDriver;
}  // namespace internal
inline StepLabel current_step_label() { return internal::step_label; }
inline void set_step_label(StepLabel label) { internal::step_label = label; }

// Identifies the raising call in the unhandled-failure report: a 16-bit hash
// of the source file's name and the line number. Stable from build to build.
struct CodeLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  static CodeLocation of(const char* file, unsigned line);
};

class Failure : public std::exception {
 public:
  Failure(FailureCode code, StepLabel label, CodeLocation location)
      : code_(code), label_(label), location_(location) {}

  FailureCode code() const { return code_; }
  int number() const { return static_cast<int>(code_); }
  StepLabel label() const { return label_; }
  CodeLocation location() const { return location_; }
  const char* what() const noexcept override;

  // What the place that raised it said of the failure beyond its number (a
  // library's own words for a damaged archive); empty for most. Held in
  // place, cut to kMaxDetail bytes, so that raising needs no memory.
  static constexpr std::size_t kMaxDetail = 120;
  std::string_view detail() const { return {detail_, detail_size_}; }
  void set_detail(std::string_view detail) { detail_size_ = detail.copy(detail_, kMaxDetail); }
  // The open file the failure arose on, as the reader or writer of that file
  // hands the failure on, and whether it was reading or writing it; null for
  // a failure that arose on no file. The name is the open file's own and
  // outlives the failure's handling.
  const std::string* file() const { return file_; }
  FileUse file_use() const { return file_use_; }
  void set_file(FileUse use, const std::string* name) noexcept {
    file_use_ = use;
    file_ = name;
  }

 private:
  FailureCode code_;
  StepLabel label_;
  CodeLocation location_;
  char detail_[kMaxDetail] = {};
  std::size_t detail_size_ = 0;
  FileUse file_use_ = FileUse::kReading;
  const std::string* file_ = nullptr;
};

// Runs `body`, a stretch of work on the file named `name`; a Failure from it
// that names no file yet leaves naming that one, as met while `use`. The name
// must outlive the failure's handling.
template <typename Body>
decltype(auto) on_file(FileUse use, const std::string& name, Body&& body) {
  try {
    return body();
  } catch (Failure& failure) {
    if (failure.file() == nullptr) failure.set_file(use, &name);
    throw;
  }
}

// Throws a Failure with the current step label and the location of the
// call (the defaults take the caller's file and line).
[[noreturn]] void raise_failure(FailureCode code, const char* file = __builtin_FILE(),
                                unsigned line = __builtin_LINE());
// The same, with the words of the raising place (see Failure::detail).
[[noreturn]] void raise_failure_with_detail(FailureCode code, std::string_view detail,
                                            const char* file = __builtin_FILE(),
                                            unsigned line = __builtin_LINE());

}  // namespace novrak
