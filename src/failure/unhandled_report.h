// The report for a failure that no trap takes: written straight to standard
// output, outside the console layer. Its bytes are held in place, so that
// making it needs no memory, even once none is left.
#pragma once

#include <cstddef>
#include <string_view>

#include "failure/failure.h"

namespace novrak {

class UnhandledReport {
 public:
  // CR LF, the failure's text, " in line <label> of module NOVRAK   at
  // address SSSS:OOOO", CR LF.
  explicit UnhandledReport(const Failure& failure);
  std::string_view text() const { return {bytes_, size_}; }

 private:
  char bytes_[128];
  std::size_t size_ = 0;
};

}  // namespace novrak
