// The names seen in a run, as 16-bit KeyCodes. The index keeps the stored
// codes (low byte first) in the order the names were first seen, and answers
// find_key from a bitmap of all 65,536 codes in constant time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "scan/name_key.h"

namespace novrak {

// CRC-16/XMODEM of a NameKey: polynomial 0x1021, initial value 0, no
// reflection, no final XOR.
using KeyCode = std::uint16_t;

KeyCode compute_key_code(const NameKey& key);
KeyCode crc16_xmodem(std::string_view bytes);

class NameIndex {
 public:
  // The most codes the index holds; the text space of the run allows no more.
  static constexpr std::size_t kCapacity = 14617;

  bool find_key(KeyCode code) const { return (seen_[code >> 6] >> (code & 63)) & 1; }
  // Appends a code that find_key does not know. Fails with 14 when the index
  // already holds kCapacity codes.
  void add_key(KeyCode code);

  std::size_t size() const { return bytes_.size() / 2; }
  // The stored codes laid end to end, two bytes each, low byte first.
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::array<std::uint64_t, 65536 / 64> seen_{};
};

}  // namespace novrak
