#include "scan/name_index.h"

#include <utility>

#include "failure/failure.h"

namespace novrak {
namespace {

using CrcTable = std::array<std::uint16_t, 256>;

// kCrcTables[k][x]: the CRC register after byte x followed by k zero bytes.
// The CRC is linear and starts from zero, so a 12-byte key's CRC is the XOR
// of one entry per byte: twelve independent lookups instead of a chain.
constexpr std::array<CrcTable, kNameKeyLength> make_crc_tables() {
  std::array<CrcTable, kNameKeyLength> tables{};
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

constexpr std::array<CrcTable, kNameKeyLength> kCrcTables = make_crc_tables();

std::uint16_t crc_step(std::uint16_t crc, unsigned char byte) {
  return static_cast<std::uint16_t>((crc << 8) ^ kCrcTables[0][((crc >> 8) ^ byte) & 0xFF]);
}

// The XOR of one table entry per key byte, written out in full.
template <std::size_t... kPositions>
KeyCode key_code_of(const unsigned char* bytes, std::index_sequence<kPositions...>) {
  return static_cast<KeyCode>(
      (kCrcTables[kNameKeyLength - 1 - kPositions][bytes[kPositions]] ^ ...));
}

}  // namespace

KeyCode crc16_xmodem(std::string_view bytes) {
  std::uint16_t crc = 0;
  for (unsigned char byte : bytes) crc = crc_step(crc, byte);
  return crc;
}

KeyCode compute_key_code(const NameKey& key) {
  return key_code_of(reinterpret_cast<const unsigned char*>(key.bytes.data()),
                     std::make_index_sequence<kNameKeyLength>());
}

void NameIndex::add_key(KeyCode code) {
  if (size() >= kCapacity) raise_failure(FailureCode::kOutOfStringSpace);
  bytes_ += static_cast<char>(code & 0xFF);
  bytes_ += static_cast<char>(code >> 8);
  seen_[code >> 6] |= std::uint64_t{1} << (code & 63);
}

}  // namespace novrak
