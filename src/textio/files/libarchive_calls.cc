/*
 * Loads libarchive on the first call and fills one shared table with the addresses of its
 * functions, which later calls return at once.
 */
#include "textio/files/libarchive_calls.h"

#include <dlfcn.h>

#include "failure/failure.h"

namespace novrak {
namespace {

// The library of the interface the program is built against.
constexpr const char* kLibrary = "libarchive.so.13";

[[noreturn]] void raise_load_failure() {
  // dlerror describes the latest failed loader call, so this must run before any other one.
  const char* words = dlerror();
  raise_failure_with_detail(FailureCode::kDeviceIoError, words != nullptr ? words : kLibrary);
}

}  // namespace

const LibarchiveCalls& libarchive() {
  static LibarchiveCalls calls;
  static bool loaded = false;
  if (loaded) return calls;
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) raise_load_failure();
  // The pointers are gathered in a local table, so a missing function leaves the shared one
  // untouched and the next call tries again.
  LibarchiveCalls found;
#define NOVRAK_LIBARCHIVE_FIND(name)                                       \
  found.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  if (found.name == nullptr) raise_load_failure();
  NOVRAK_LIBARCHIVE_CALLS(NOVRAK_LIBARCHIVE_FIND)
#undef NOVRAK_LIBARCHIVE_FIND
  calls = found;
  loaded = true;
  return calls;
}

}  // namespace novrak
