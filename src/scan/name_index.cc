#include "scan/name_index.h"

#include <utility>

#include "failure/failure.h"

namespace novrak {
namespace {

std::uint16_t crc_step(std::uint16_t crc, unsigned char byte) {
  return static_cast<std::uint16_t>((crc << 8) ^
                                    crc_tables::kTables[0][((crc >> 8) ^ byte) & 0xFF]);
}

}  // namespace

KeyCode crc16_xmodem(std::string_view bytes) {
  std::uint16_t crc = 0;
  for (unsigned char byte : bytes) crc = crc_step(crc, byte);
  return crc;
}

void NameIndex::add_key(KeyCode code) {
  if (size() >= kCapacity) raise_failure(FailureCode::kOutOfStringSpace);
  bytes_ += static_cast<char>(code & 0xFF);
  bytes_ += static_cast<char>(code >> 8);
  seen_[code >> 6] |= std::uint64_t{1} << (code & 63);
}

}  // namespace novrak
