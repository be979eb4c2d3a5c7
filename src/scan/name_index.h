// The names seen in a run: a set of whole NameKeys, two keys being one name
// exactly when their twelve bytes are equal. find_key and add_key take
// expected constant time. The hash is keyed with a seed drawn for each index,
// so a list cannot be made to collide in it and slow the run down.
#pragma once

#include <cstdint>
#include <vector>

#include "scan/name_key.h"
#include "textio/byte_words.h"

namespace novrak {

class NameIndex {
 public:
  // The most names the index holds.
  static constexpr std::size_t kCapacity = std::size_t{1} << 20;

  // Seeded from the system's random source.
  NameIndex();
  // Seeded as given, for tests that need the same layout each time.
  explicit NameIndex(std::uint64_t seed);

  // Inline: it is called for every entry read.
  bool find_key(const NameKey& key) const {
    const Slot probe = slot_of(key);
    for (std::size_t at = probe.hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.hash == probe.hash && slot.low == probe.low && slot.high == probe.high) return true;
      if (slot.hash == kEmpty) return false;
    }
  }
  // Adds a key that find_key does not know. Fails with 14 when the index
  // already holds kCapacity names.
  void add_key(const NameKey& key);

  std::size_t size() const { return size_; }

 private:
  // The key's bytes and its hash; a hash of kEmpty marks a free slot.
  struct Slot {
    std::uint64_t low;
    std::uint32_t high;
    std::uint32_t hash;
  };
  static constexpr std::uint32_t kEmpty = 0;

  // The two halves of the full product, folded: every input bit reaches
  // many output bits.
  static std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    __extension__ typedef unsigned __int128 Product;
    const Product product = static_cast<Product>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  }

  Slot slot_of(const NameKey& key) const {
    Slot slot;
    slot.low = load_bytes<std::uint64_t>(key.bytes.data());
    slot.high = load_bytes<std::uint32_t>(key.bytes.data() + 8);
    const std::uint64_t hash =
        mix(mix(slot.low ^ seed_[0], slot.high ^ seed_[1]) ^ seed_[2], 0x9E3779B97F4A7C15);
    slot.hash = static_cast<std::uint32_t>(hash) | (static_cast<std::uint32_t>(hash) == kEmpty);
    return slot;
  }

  void place(const Slot& slot);

  std::uint64_t seed_[3];
  std::vector<Slot> slots_;
  std::size_t mask_;
  std::size_t size_ = 0;
};

}  // namespace novrak
