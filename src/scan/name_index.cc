#include "scan/name_index.h"

#include <random>
#include <utility>

#include "failure/failure.h"

namespace novrak {
namespace {

// Room for the names of a small board without growing.
constexpr std::size_t kInitialSlots = 1024;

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

NameIndex::NameIndex(std::uint64_t seed)
    : slots_(kInitialSlots, Slot{0, 0, kEmpty}), mask_(kInitialSlots - 1) {
  for (std::uint64_t& word : seed_) word = next_seed_word(seed);
}

void NameIndex::add_key(const NameKey& key) {
  if (size_ >= kCapacity) raise_failure(FailureCode::kOutOfStringSpace);
  // At most three slots in four are taken, so probes stay short.
  if (4 * (size_ + 1) > 3 * slots_.size()) {
    std::vector<Slot> old(slots_.size() * 2, Slot{0, 0, kEmpty});
    std::swap(old, slots_);
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.hash != kEmpty) place(slot);
    }
  }
  place(slot_of(key));
  ++size_;
}

void NameIndex::place(const Slot& slot) {
  std::size_t at = slot.hash & mask_;
  while (slots_[at].hash != kEmpty) at = (at + 1) & mask_;
  slots_[at] = slot;
}

}  // namespace novrak
