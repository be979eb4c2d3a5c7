/*
 * Builds a number item by taking digits off lowest first, then copying them reversed behind the
 * sign.
 */
#include "textio/console_format.h"

namespace novrak {

NumberText::NumberText(std::int16_t number) {
  char digits[5];
  std::size_t count = 0;
  // Widened first, so that -32768 has a magnitude.
  int magnitude = number < 0 ? -static_cast<int>(number) : number;
  // Runs at least once, so 0 still gives " 0 ".
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  bytes_[size_++] = number < 0 ? '-' : ' ';
  while (count > 0) bytes_[size_++] = digits[--count];
  bytes_[size_++] = ' ';
}

}  // namespace novrak
