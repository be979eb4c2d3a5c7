// The names seen in a run, as 16-bit KeyCodes. The index keeps the stored
// codes (low byte first) in the order the names were first seen, and answers
// find_key from a bitmap of all 65,536 codes in constant time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "scan/name_key.h"

namespace novrak {

// CRC-16/XMODEM of a NameKey: polynomial 0x1021, initial value 0, no
// reflection, no final XOR.
using KeyCode = std::uint16_t;

namespace crc_tables {

using Table = std::array<std::uint16_t, 256>;

// kTables[k][x]: the CRC register after byte x followed by k zero bytes.
// The CRC is linear and starts from zero, so a 12-byte key's CRC is the XOR
// of one entry per byte: twelve independent lookups instead of a chain.
constexpr std::array<Table, kNameKeyLength> make_tables() {
  std::array<Table, kNameKeyLength> tables{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    std::uint16_t crc = static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    tables[0][byte] = crc;
  }
  for (std::size_t k = 1; k < kNameKeyLength; ++k) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const std::uint16_t previous = tables[k - 1][byte];
      tables[k][byte] = static_cast<std::uint16_t>((previous << 8) ^ tables[0][previous >> 8]);
    }
  }
  return tables;
}

inline constexpr std::array<Table, kNameKeyLength> kTables = make_tables();

// The XOR of one table entry per key byte, written out in full.
template <std::size_t... kPositions>
KeyCode key_code_of(const unsigned char* bytes, std::index_sequence<kPositions...>) {
  return static_cast<KeyCode>((kTables[kNameKeyLength - 1 - kPositions][bytes[kPositions]] ^ ...));
}

}  // namespace crc_tables

// Inline: it is called for every entry read.
inline KeyCode compute_key_code(const NameKey& key) {
  return crc_tables::key_code_of(reinterpret_cast<const unsigned char*>(key.bytes.data()),
                                 std::make_index_sequence<kNameKeyLength>());
}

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
