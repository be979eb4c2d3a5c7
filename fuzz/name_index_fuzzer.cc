// Fuzzes the NameIndex against a plain set of keys. The first eight input
// bytes are the seed; then each step of three bytes either checks a key
// already added (first byte's top bit set) or looks up a key of zero bytes
// but for the other two, placed by the first byte, and adds it when new, so
// that keys repeat and differ in few bytes. Checks find_key and size after
// every step; a long input grows the index.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "scan/name_index.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::uint64_t seed;
  std::memcpy(&seed, data, sizeof seed);
  novrak::NameIndex index(seed);
  std::set<std::string> names;
  std::vector<novrak::NameKey> added;
  for (std::size_t at = 8; at + 2 < size; at += 3) {
    novrak::NameKey key{};
    if (data[at] & 0x80) {
      if (added.empty()) continue;
      key = added[(data[at + 1] << 8 | data[at + 2]) % added.size()];
      check(index.find_key(key));
      continue;
    }
    // A key of zero bytes but for two, placed by the step byte.
    key.bytes[data[at] % novrak::kNameKeyLength] = static_cast<char>(data[at + 1]);
    key.bytes[(data[at] >> 4) % novrak::kNameKeyLength] = static_cast<char>(data[at + 2]);
    const std::string name(key.view());
    const bool known = names.count(name) != 0;
    check(index.find_key(key) == known);
    if (!known) {
      index.add_key(key);
      names.insert(name);
      added.push_back(key);
    }
    check(index.find_key(key));
    check(index.size() == names.size());
  }
  return 0;
}
