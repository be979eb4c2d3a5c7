// Where the lines of a stretch of bytes start, by the line rules of
// line_rules.h and nothing else: bytes in, line starts out, as memchr gives
// positions and knows nothing of why they are wanted. The same pass tells
// whether the stretch holds a NUL or a Ctrl-Z, which the caller then takes
// the exact way. One vector kernel and a portable word-at-a-time twin give
// the same results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace novrak {

struct LineStartsFound {
  std::size_t count = 0;  // line starts written
  bool flagged = false;   // a NUL or a Ctrl-Z lies in the stretch
};

// For bytes[0, size): writes to `starts`, in order, every position p in 1 to
// size that follows a line end: an LF at p - 1, or a CR at p - 1 whose next
// byte bytes[p] is no LF (so a CR LF pair gives one start, after its LF). A
// CR as the stretch's last byte gives none: its next byte is not known yet.
// `starts` has room for `size` + 4 entries (a kernel may write a few past
// what it returns). When the stretch holds a NUL or a
// Ctrl-Z, returns flagged, and what `starts` holds is not to be used.
using LineStartKernel = LineStartsFound (*)(const char* bytes, std::size_t size,
                                            std::uint32_t* starts);

// The portable twin: eight bytes at a time in a 64-bit word.
LineStartsFound find_line_starts_portable(const char* bytes, std::size_t size,
                                          std::uint32_t* starts);

// Every kernel the processor can run, the portable twin first and the one
// to use last; for the tests that hold them to the twin, and benchmarks.
struct NamedLineStartKernel {
  const char* name;
  LineStartKernel kernel;
};
std::vector<NamedLineStartKernel> usable_line_start_kernels();
// The last of them.
LineStartKernel chosen_line_start_kernel();

}  // namespace novrak
