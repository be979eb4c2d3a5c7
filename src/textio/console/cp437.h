// The glyphs of code page 437, the character set of the boards' lists: every
// byte, control codes included, has a visible picture. Used to draw bytes
// that must not reach the terminal as they are.
#pragma once

#include <optional>
#include <string_view>

namespace novrak {

// The byte's glyph encoded as UTF-8 (1 to 3 bytes). Byte 0 is a blank.
std::string_view cp437_glyph_utf8(unsigned char byte);

// The byte from 128 up whose glyph is the given Unicode character, if any.
std::optional<unsigned char> cp437_high_byte(char32_t code_point);

}  // namespace novrak
