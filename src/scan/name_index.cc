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
    : slots_(kInitialSlots), tags_(kInitialSlots + kTagGroup, kFreeTag), mask_(kInitialSlots - 1) {
  for (std::uint64_t& word : seed_) word = next_seed_word(seed);
}

void NameIndex::add_key(const NameKey& key) {
  if (size_ >= kCapacity) raise_failure(FailureCode::kOutOfStringSpace);
  // At most seven slots in eight are taken: a search looks at the tags of
  // a run of slots and compares keys only where a tag matches, so a long
  // run costs little, and a small table stays in the processor's caches.
  if (8 * (size_ + 1) > 7 * slots_.size()) {
    const std::size_t grown = slots_.size() * 2;
    std::vector<NameKey> old_slots(grown);
    std::vector<std::uint8_t> old_tags(grown + kTagGroup, kFreeTag);
    std::swap(old_slots, slots_);
    std::swap(old_tags, tags_);
    mask_ = grown - 1;
    for (std::size_t at = 0; at < old_slots.size(); ++at) {
      if (old_tags[at] != kFreeTag) place(old_slots[at]);
    }
  }
  place(key);
  ++size_;
}

void NameIndex::place(const NameKey& key) {
  const std::uint64_t hash = hash_of(words_of(key.bytes.data()));
  std::size_t at = hash & mask_;
  while (tags_[at] != kFreeTag) at = (at + 1) & mask_;
  slots_[at] = key;
  tags_[at] = tag_of(hash);
  if (at < kTagGroup) tags_[slots_.size() + at] = tag_of(hash);
}

}  // namespace novrak
