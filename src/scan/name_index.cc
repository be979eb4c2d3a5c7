#include "scan/name_index.h"

#include <random>
#include <utility>

#include "failure/failure.h"

namespace novrak {
namespace {

// Room for the names of a small board without growing.
constexpr std::size_t kInitialSlots = 1024;

constexpr NameKey kFree{};

std::uint64_t random_seed() {
  std::random_device source;
  return std::uint64_t{source()} << 32 | source();
}

// splitmix64: spreads one seed over the words the hash is keyed with.
std::uint64_t next_seed_word(std::uint64_t& state) {
  std::uint64_t z = state += 0x9E3779B97F4A7C15;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

}  // namespace

NameIndex::NameIndex() : NameIndex(random_seed()) {}

NameIndex::NameIndex(std::uint64_t seed) : slots_(kInitialSlots, kFree), mask_(kInitialSlots - 1) {
  for (std::uint64_t& word : seed_) word = next_seed_word(seed);
}

void NameIndex::add_key(const NameKey& key) {
  if (size_ >= kCapacity) raise_failure(FailureCode::kOutOfStringSpace);
  ++size_;
  if (words_of(key.bytes.data()).empty()) {
    holds_empty_ = true;
    return;
  }
  // At most half the slots are taken, so probes stay short.
  if (2 * size_ > slots_.size()) {
    std::vector<NameKey> old(slots_.size() * 2, kFree);
    std::swap(old, slots_);
    mask_ = slots_.size() - 1;
    for (const NameKey& slot : old) {
      if (!words_of(slot.bytes.data()).empty()) place(slot);
    }
  }
  place(key);
}

void NameIndex::place(const NameKey& key) {
  std::size_t at = slot_of(words_of(key.bytes.data()));
  while (!words_of(slots_[at].bytes.data()).empty()) at = (at + 1) & mask_;
  slots_[at] = key;
}

}  // namespace novrak
