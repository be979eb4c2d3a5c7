// The names seen in a run: a set of whole NameKeys, two keys being one name
// exactly when their twelve bytes are equal. find_key and add_key take
// expected constant time. The hash is keyed with a seed drawn for each index,
// so a list cannot be made to collide in it and slow the run down.
#pragma once

#include <cstdint>
#include <vector>

#include "scan/byte_words.h"
#include "scan/name_key.h"
#include "scan/tag_group.h"

namespace novrak {

class NameIndex {
 public:
  // The most names the index holds.
  static constexpr std::size_t kCapacity = std::size_t{1} << 20;

  // Seeded from the system's random source.
  NameIndex();
  // Seeded as given, for tests that need the same layout each time.
  explicit NameIndex(std::uint64_t seed);

  // Inline: it is called for every entry read. The tags of a group of slots
  // are matched at once; a key is compared only in a slot whose tag is its
  // own, and the search ends at the group's first free slot.
  bool find_key(const NameKey& key) const {
    const Words words = words_of(key.bytes.data());
    const std::uint64_t hash = hash_of(words);
    const std::uint8_t tag = tag_of(hash);
    for (std::size_t at = hash & mask_;; at = (at + kTagGroup) & mask_) {
      const TagMatches group = match_tags(tags_.data() + at, tag);
      // The slots up to the first free one; all of them when none is free.
      const std::uint32_t before_free = (group.free & (0u - group.free)) - 1;
      for (std::uint32_t found = group.same & before_free; found != 0; found &= found - 1) {
        const std::size_t slot = (at + static_cast<unsigned>(__builtin_ctz(found))) & mask_;
        if (words_of(slots_[slot].bytes.data()) == words) return true;
      }
      if (group.free != 0) return false;
    }
  }
  // Adds a key that find_key does not know. Fails with 14 when the index
  // already holds kCapacity names.
  void add_key(const NameKey& key);

  std::size_t size() const { return size_; }

 private:
  // A key as two words.
  struct Words {
    std::uint64_t low;
    std::uint32_t high;

    bool operator==(const Words&) const = default;
  };

  static Words words_of(const char* bytes) {
    return {load_bytes<std::uint64_t>(bytes), load_bytes<std::uint32_t>(bytes + 8)};
  }

  // The two halves of the full product, folded: every input bit reaches
  // many output bits.
  static std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    __extension__ typedef unsigned __int128 Product;
    const Product product = static_cast<Product>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  }

  std::uint64_t hash_of(const Words& words) const {
    return mix(words.low ^ seed_[0], words.high ^ seed_[1]);
  }

  // The slot's tag: seven bits of the hash that its slot number does not
  // use, with the top bit set so that no tag is kFreeTag.
  static std::uint8_t tag_of(std::uint64_t hash) {
    return static_cast<std::uint8_t>(hash >> 57 | 0x80);
  }

  void place(const NameKey& key);

  std::uint64_t seed_[2];
  std::vector<NameKey> slots_;
  // A tag for each slot, kFreeTag for a free one, and after them the first
  // kTagGroup tags once more, so that a group starting at any slot lies
  // whole in the array.
  std::vector<std::uint8_t> tags_;
  std::size_t mask_;
  std::size_t size_ = 0;
};

}  // namespace novrak
