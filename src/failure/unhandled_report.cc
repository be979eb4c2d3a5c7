#include "failure/unhandled_report.h"

#include <cstdio>

namespace novrak {

std::string unhandled_report(const Failure& failure) {
  char location[16];
  std::snprintf(location, sizeof location, "%04X:%04X", failure.location().segment,
                failure.location().offset);
  std::string report = "\r\n";
  report += failure_text(failure.code());
  report += " in line ";
  report += std::to_string(failure.label());
  report += " of module NOVRAK   at address ";
  report += location;
  report += "\r\n";
  return report;
}

}  // namespace novrak
