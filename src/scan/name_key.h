// The canonical 12-character form of an entry's file name.
#pragma once

#include <array>
#include <string_view>

namespace novrak {

constexpr std::size_t kNameKeyLength = 12;

struct NameKey {
  std::array<char, kNameKeyLength> bytes;

  std::string_view view() const { return std::string_view(bytes.data(), bytes.size()); }
};

}  // namespace novrak
