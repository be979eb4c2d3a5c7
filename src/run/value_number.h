// The integer of a configuration value: the value read as a decimal, octal or
// hexadecimal number and rounded, half to even, to a 16-bit signed integer.
// Text after the number is ignored; a text without a number reads as 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace novrak {

// Reads `value` (trimmed and upper-cased by the caller; any bytes are safe).
// A "%" after a number that is not a whole number from -32768 to 32767, or an
// "&" after a decimal number written with a point or an exponent, raises
// FailureCode::kTypeMismatch; these marks are checked before the range. A
// result outside -32768..32767, or a number too large for a double, raises
// FailureCode::kOverflow.
std::int16_t integer_of_value(std::string_view value);

}  // namespace novrak
