#include "scan/name_index.h"

#include "failure/failure.h"

namespace novrak {
namespace {

constexpr std::array<std::uint16_t, 256> make_crc_table() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    std::uint16_t crc = static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    table[byte] = crc;
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = make_crc_table();

}  // namespace

KeyCode crc16_xmodem(std::string_view bytes) {
  std::uint16_t crc = 0;
  for (unsigned char byte : bytes) {
    crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ byte) & 0xFF]);
  }
  return crc;
}

KeyCode compute_key_code(const NameKey& key) { return crc16_xmodem(key.view()); }

void NameIndex::add_key(KeyCode code) {
  if (size() >= kCapacity) raise_failure(FailureCode::kOutOfStringSpace);
  bytes_ += static_cast<char>(code & 0xFF);
  bytes_ += static_cast<char>(code >> 8);
  seen_[code >> 6] |= std::uint64_t{1} << (code & 63);
}

}  // namespace novrak
