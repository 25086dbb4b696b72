#include "platform/terminal/key_decoder.h"

#include <optional>

#include "platform/cp437.h"

namespace zelvane::platform::terminal {

namespace {

constexpr char kEsc = 0x1B;
// Far longer than any key's sequence: past this, bytes are swallowed rather than held.
constexpr std::size_t kMaxSequenceBytes = 256;
constexpr std::size_t kMaxStringBytes = 4096;

enum class Key {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Centre,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  BackTab
};

struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

// Indexed by Key. The enhanced keyboard's codes; 0 where a combination has none of its own.
constexpr ScanCodes kScanCodes[] = {
    {72, 0, 141, 152},  {80, 0, 145, 160},    {75, 0, 115, 155},    {77, 0, 116, 157},
    {71, 0, 119, 151},  {79, 0, 117, 159},    {73, 0, 132, 153},    {81, 0, 118, 161},
    {82, 0, 146, 162},  {83, 0, 147, 163},    {76, 0, 143, 0},      {59, 84, 94, 104},
    {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},    {63, 88, 98, 108},
    {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},   {67, 92, 102, 112},
    {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140}, {15, 15, 15, 15},
};

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4).
Modifiers fromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

void emitKey(Key key, Modifiers modifiers, std::vector<std::uint8_t>& codes) {
  const ScanCodes& scan = kScanCodes[static_cast<int>(key)];
  std::uint8_t code = scan.plain;
  if (modifiers.alt && scan.alt != 0) {
    code = scan.alt;
  } else if (modifiers.ctrl && scan.ctrl != 0) {
    code = scan.ctrl;
  } else if (modifiers.shift && scan.shift != 0) {
    code = scan.shift;
  }
  codes.push_back(0);
  codes.push_back(code);
}

// The scan code of Alt with a key that sends this byte, or 0.
std::uint8_t altScanCode(unsigned char byte) {
  static constexpr char kRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  if (byte >= 'A' && byte <= 'Z') byte = byte - 'A' + 'a';
  if (byte >= 'a' && byte <= 'z') {
    for (std::size_t i = 0; i < sizeof kRows - 1; ++i)
      if (kRows[i] == char(byte)) return std::uint8_t(16 + i);
  }
  if (byte >= '1' && byte <= '9') return std::uint8_t(120 + (byte - '1'));
  switch (byte) {
    case '0':
      return 129;
    case '-':
      return 130;
    case '=':
      return 131;
    case 0x7F:
    case 8:
      return 14;
    case 13:
      return 28;
    case 9:
      return 165;
    default:
      return 0;
  }
}

std::optional<Key> tildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return Key::Home;
    case 2:
      return Key::Insert;
    case 3:
      return Key::Delete;
    case 4:
    case 8:
      return Key::End;
    case 5:
      return Key::PageUp;
    case 6:
      return Key::PageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return Key(int(Key::F1) + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return Key(int(Key::F6) + number - 17);
    case 23:
      return Key::F11;
    case 24:
      return Key::F12;
    default:
      return std::nullopt;
  }
}

// The key of a final letter after CSI or SS3.
std::optional<Key> letterKey(char letter) {
  switch (letter) {
    case 'A':
      return Key::Up;
    case 'B':
      return Key::Down;
    case 'C':
      return Key::Right;
    case 'D':
      return Key::Left;
    case 'H':
      return Key::Home;
    case 'F':
      return Key::End;
    case 'E':
    case 'G':
      return Key::Centre;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Key(int(Key::F1) + letter - 'P');
    case 'Z':
      return Key::BackTab;
    default:
      return std::nullopt;
  }
}

// rxvt's shifted (CSI) and control (SS3) arrows.
std::optional<Key> rxvtArrow(char letter) {
  switch (letter) {
    case 'a':
      return Key::Up;
    case 'b':
      return Key::Down;
    case 'c':
      return Key::Right;
    case 'd':
      return Key::Left;
    default:
      return std::nullopt;
  }
}

// Numbers separated by ';', an empty one 0; nullopt when anything else is among them.
std::optional<std::vector<int>> numbers(std::string_view text) {
  std::vector<int> values(1, 0);
  for (char c : text) {
    if (c == ';') {
      values.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (values.back() < 10000) values.back() = values.back() * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return values;
}

struct Step {
  bool complete;
  std::size_t used;  // bytes taken when complete, at least 1 at the top level
};
constexpr Step kIncomplete{false, 0};

void interpretCsi(std::string_view parameters, std::string_view intermediates, char final, bool alt,
                  std::vector<std::uint8_t>& codes) {
  if (!intermediates.empty()) return;
  const auto values = numbers(parameters);
  if (!values) return;  // private replies (CSI ? ... c) and sub-parameters: not keys
  Modifiers modifiers;
  std::optional<Key> key;
  switch (final) {
    case '~':
    case '^':
    case '$':
    case '@':
      key = tildeKey((*values)[0]);
      if (final == '~' && values->size() > 1) modifiers = fromParameter((*values)[1]);
      modifiers.ctrl = modifiers.ctrl || final == '^' || final == '@';
      modifiers.shift = modifiers.shift || final == '$' || final == '@';
      break;
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      key = rxvtArrow(final);
      modifiers.shift = true;
      break;
    default:
      key = letterKey(final);
      if (values->size() > 1) modifiers = fromParameter((*values)[1]);
      break;
  }
  if (!key) return;
  modifiers.alt = modifiers.alt || alt;
  emitKey(*key, modifiers, codes);
}

// After "ESC [".
Step parseCsi(std::string_view s, bool final, bool alt, std::vector<std::uint8_t>& codes) {
  if (!s.empty() && s[0] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (s.size() < 2) return final ? Step{true, 1} : kIncomplete;
    if (s[1] >= 'A' && s[1] <= 'E')
      emitKey(Key(int(Key::F1) + s[1] - 'A'), {false, alt, false}, codes);
    return {true, 2};
  }
  std::size_t i = 0;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  const std::size_t parametersEnd = i;
  // rxvt ends shifted keys with '$', which is otherwise an intermediate byte.
  const bool rxvtShift = i < s.size() && s[i] == '$' && i > 0 && numbers(s.substr(0, i));
  if (!rxvtShift)
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x3F) ++i;
  if (i >= kMaxSequenceBytes) return {true, i};
  if (i == s.size()) return final ? Step{true, i} : kIncomplete;
  const char last = s[i];
  // A byte that cannot be in a sequence ends it unfinished; that byte is read afresh.
  if (!rxvtShift && (last < 0x40 || last > 0x7E)) return {true, i};
  interpretCsi(s.substr(0, parametersEnd), s.substr(parametersEnd, i - parametersEnd), last, alt,
               codes);
  return {true, i + 1};
}

// After "ESC O".
Step parseSs3(std::string_view s, bool final, bool alt, std::vector<std::uint8_t>& codes) {
  std::size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i >= kMaxSequenceBytes) return {true, i};
  if (i == s.size()) return final ? Step{true, i} : kIncomplete;
  const char last = s[i];
  if (last < 0x20 || last > 0x7E) return {true, i};
  Modifiers modifiers = fromParameter(i > 0 ? (*numbers(s.substr(0, i)))[0] : 1);
  modifiers.alt = modifiers.alt || alt;
  if (last == 'M') {
    codes.push_back(13);  // keypad Enter in application mode
  } else if (auto arrow = rxvtArrow(last)) {
    modifiers.ctrl = true;
    emitKey(*arrow, modifiers, codes);
  } else if (auto key = letterKey(last); key && last != 'G' && last != 'Z') {
    emitKey(*key, modifiers, codes);
  }
  return {true, i + 1};
}

// After "ESC _": an application program command, such as a late graphics reply.
Step parseString(std::string_view s, bool final) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == 0x07) return {true, i + 1};
    if (s[i] == kEsc && i + 1 < s.size() && s[i + 1] == '\\') return {true, i + 2};
  }
  if (final || s.size() > kMaxStringBytes) return {true, s.size()};
  return kIncomplete;
}

int utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// One UTF-8 character at the start of s; its code page 437 code, if any, is emitted unless
// swallow.
Step parseUtf8(std::string_view s, bool final, bool swallow, std::vector<std::uint8_t>& codes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const int length = utf8Length(byte(0));
  if (length == 0) return {true, 1};
  for (std::size_t k = 1; k < s.size() && k < std::size_t(length); ++k) {
    bool valid = (byte(k) & 0xC0) == 0x80;
    if (k == 1) {
      // Overlong forms, surrogates and values beyond U+10FFFF.
      if (byte(0) == 0xE0) valid = valid && byte(1) >= 0xA0;
      if (byte(0) == 0xED) valid = valid && byte(1) <= 0x9F;
      if (byte(0) == 0xF0) valid = valid && byte(1) >= 0x90;
      if (byte(0) == 0xF4) valid = valid && byte(1) <= 0x8F;
    }
    if (!valid) return {true, k};
  }
  if (s.size() < std::size_t(length)) return final ? Step{true, s.size()} : kIncomplete;
  char32_t character = byte(0) & (0x7F >> length);
  for (int k = 1; k < length; ++k) character = (character << 6) | (byte(k) & 0x3F);
  const int code = unicodeToCp437(character);
  if (code >= 0 && !swallow) codes.push_back(std::uint8_t(code));
  return {true, std::size_t(length)};
}

// After ESC: a sequence, or Alt with a key.
Step parseEscape(std::string_view s, bool final, std::vector<std::uint8_t>& codes) {
  if (s.empty()) {
    if (!final) return kIncomplete;
    codes.push_back(27);
    return {true, 0};
  }
  const auto after = [](Step step, std::size_t prefix) {
    return step.complete ? Step{true, prefix + step.used} : step;
  };
  switch (s[0]) {
    case '[':
      return after(parseCsi(s.substr(1), final, false, codes), 1);
    case 'O':
      if (s.size() == 1 && final) {
        // Nothing followed: Alt+O rather than an unfinished sequence.
        codes.push_back(0);
        codes.push_back(altScanCode('O'));
        return {true, 1};
      }
      return after(parseSs3(s.substr(1), final, false, codes), 1);
    case '_':
      return after(parseString(s.substr(1), final), 1);
    case kEsc:
      // ESC ESC [ ... is Alt with a key of a sequence; else the first ESC is the Esc key.
      if (s.size() == 1 && !final) return kIncomplete;
      if (s.size() >= 2 && s[1] == '[') return after(parseCsi(s.substr(2), final, true, codes), 2);
      if (s.size() >= 2 && s[1] == 'O') return after(parseSs3(s.substr(2), final, true, codes), 2);
      codes.push_back(27);
      return {true, 0};
    default:
      break;
  }
  const auto byte = static_cast<unsigned char>(s[0]);
  if (byte >= 0x80) return parseUtf8(s, final, true, codes);
  if (const std::uint8_t scan = altScanCode(byte); scan != 0) {
    codes.push_back(0);
    codes.push_back(scan);
  }
  return {true, 1};
}

Step parseKey(std::string_view s, bool final, std::vector<std::uint8_t>& codes) {
  const auto byte = static_cast<unsigned char>(s[0]);
  if (byte == kEsc) {
    const Step step = parseEscape(s.substr(1), final, codes);
    return step.complete ? Step{true, 1 + step.used} : step;
  }
  if (byte == 0x7F) {
    codes.push_back(8);  // Backspace, as most terminals send it
  } else if (byte == 0) {
    codes.push_back(0);  // Ctrl+2, as the PC gives it
    codes.push_back(3);
  } else if (byte < 0x80) {
    codes.push_back(byte);
  } else {
    return parseUtf8(s, final, false, codes);
  }
  return {true, 1};
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<std::uint8_t>& codes) {
  held_.append(bytes);
  decode(false, codes);
}

void KeyDecoder::timeOut(std::vector<std::uint8_t>& codes) {
  decode(true, codes);
}

void KeyDecoder::decode(bool final, std::vector<std::uint8_t>& codes) {
  std::size_t position = 0;
  while (position < held_.size()) {
    const Step step = parseKey(std::string_view(held_).substr(position), final, codes);
    if (!step.complete) break;
    position += step.used;
  }
  held_.erase(0, position);
}

}  // namespace zelvane::platform::terminal
