/*
 * Formats the whole report into the object's own buffer.
 */
#include "failure/unhandled_report.h"

#include <cstdio>

namespace novrak {

UnhandledReport::UnhandledReport(const Failure& failure) {
  const std::string_view text = failure_text(failure.code());
  // The text is a string_view, which need not end in NUL, so its length is passed through %.*s.
  // The stored size excludes the final NUL.
  const int size = std::snprintf(
      bytes_, sizeof bytes_, "\r\n%.*s in line %u of module NOVRAK   at address %04X:%04X\r\n",
      static_cast<int>(text.size()), text.data(), static_cast<unsigned>(failure.label()),
      static_cast<unsigned>(failure.location().segment),
      static_cast<unsigned>(failure.location().offset));
  size_ = static_cast<std::size_t>(size);
}

}  // namespace novrak
