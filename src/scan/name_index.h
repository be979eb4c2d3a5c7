// The names seen in a run: a set of whole NameKeys, two keys being one name
// exactly when their twelve bytes are equal. find_key and add_key take
// expected constant time. The hash is keyed with a seed drawn for each index,
// so a list cannot be made to collide in it and slow the run down.
#pragma once

#include <cstdint>
#include <vector>

#include "scan/byte_words.h"
#include "scan/name_key.h"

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
    const Words words = words_of(key.bytes.data());
    if (words.empty()) return holds_empty_;
    for (std::size_t at = slot_of(words);; at = (at + 1) & mask_) {
      const Words slot = words_of(slots_[at].bytes.data());
      if (slot == words) return true;
      if (slot.empty()) return false;
    }
  }
  // Adds a key that find_key does not know. Fails with 14 when the index
  // already holds kCapacity names.
  void add_key(const NameKey& key);

  std::size_t size() const { return size_; }

 private:
  // A key as two words. A free slot holds the key of twelve zero bytes,
  // which the index keeps apart, in holds_empty_.
  struct Words {
    std::uint64_t low;
    std::uint32_t high;

    bool empty() const { return (low | high) == 0; }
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

  // The first slot to probe for a key.
  std::size_t slot_of(const Words& words) const {
    return static_cast<std::size_t>(mix(words.low ^ seed_[0], words.high ^ seed_[1])) & mask_;
  }

  void place(const NameKey& key);

  std::uint64_t seed_[2];
  std::vector<NameKey> slots_;
  std::size_t mask_;
  std::size_t size_ = 0;
  bool holds_empty_ = false;
};

}  // namespace novrak
