#pragma once
#include <string>
#include <string_view>

namespace zelvane::pc {

// The Unicode character a code page 437 code shows as on the PC screen, control codes
// included (1 is a smiley, 127 a house); 0 shows blank.
char32_t cp437ToUnicode(unsigned char code);
// The same as UTF-8.
std::string cp437ToUtf8(unsigned char code);
// The code page 437 code of a Unicode character, or -1 when it has none. Codes below 32 and
// 127 are not given back for their display glyphs: typed text never means a control code.
int unicodeToCp437(char32_t character);

}  // namespace zelvane::pc
