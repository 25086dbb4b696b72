#include "frontends/terminal/key_decoder.h"

#include <optional>

#include "base/utf8.h"

namespace zelvane::frontends::terminal {

namespace {

constexpr char kEsc = 0x1B;
// Far longer than any key's sequence: past this, the rest of it is skipped rather than held.
constexpr std::size_t kMaxSequenceBytes = 256;

using Events = std::vector<pc::KeyEvent>;

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4).
pc::KeyModifiers fromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & 4) != 0, (bits & 2) != 0};
}

pc::KeyModifiers operator|(pc::KeyModifiers a, pc::KeyModifiers b) {
  return {a.shift || b.shift, a.ctrl || b.ctrl, a.alt || b.alt};
}

// The key a control byte comes from, as raw mode delivers it.
pc::KeyEvent controlKey(unsigned char byte) {
  constexpr pc::KeyModifiers kCtrl{false, true, false};
  switch (byte) {
    case 0:
      return {pc::Key::Digit2, kCtrl};  // also Ctrl+Space and Ctrl+@
    case 8:
    case 0x7F:
      return {pc::Key::Backspace, {}};  // 127 from most terminals, 8 as Ctrl+H
    case 9:
      return {pc::Key::Tab, {}};
    case 13:
      return {pc::Key::Enter, {}};
    case 0x1B:
      return {pc::Key::Escape, {}};
    case 0x1C:
      return {pc::Key::Backslash, kCtrl};
    case 0x1D:
      return {pc::Key::RightBracket, kCtrl};
    case 0x1E:
      return {pc::Key::Digit6, kCtrl};
    case 0x1F:
      return {pc::Key::Minus, kCtrl};
    default:
      return {pc::Key(int(pc::Key::A) + byte - 1), kCtrl};  // 1 to 26, 10 (Ctrl+J) among them
  }
}

bool isControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

// A key given by its character (CSI u, xterm's modifyOtherKeys) with modifiers.
std::optional<pc::KeyEvent> characterKey(int character, pc::KeyModifiers modifiers) {
  if (character < 0 || character > 0x10FFFF) return std::nullopt;
  if (isControl(static_cast<unsigned char>(character)) && character < 0x80) {
    pc::KeyEvent event = controlKey(static_cast<unsigned char>(character));
    event.modifiers = event.modifiers | modifiers;
    return event;
  }
  return pc::KeyEvent{pc::keyOfCharacter(char32_t(character)), modifiers, char32_t(character)};
}

std::optional<pc::Key> tildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return pc::Key::Home;
    case 2:
      return pc::Key::Insert;
    case 3:
      return pc::Key::Delete;
    case 4:
    case 8:
      return pc::Key::End;
    case 5:
      return pc::Key::PageUp;
    case 6:
      return pc::Key::PageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return pc::Key(int(pc::Key::F1) + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return pc::Key(int(pc::Key::F6) + number - 17);
    case 23:
      return pc::Key::F11;
    case 24:
      return pc::Key::F12;
    default:
      return std::nullopt;
  }
}

// The key of a final letter after CSI or SS3.
std::optional<pc::Key> letterKey(char letter) {
  switch (letter) {
    case 'A':
      return pc::Key::Up;
    case 'B':
      return pc::Key::Down;
    case 'C':
      return pc::Key::Right;
    case 'D':
      return pc::Key::Left;
    case 'H':
      return pc::Key::Home;
    case 'F':
      return pc::Key::End;
    case 'E':
    case 'G':
      return pc::Key::Centre;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return pc::Key(int(pc::Key::F1) + letter - 'P');
    default:
      return std::nullopt;
  }
}

// rxvt's shifted (CSI) and control (SS3) arrows.
std::optional<pc::Key> rxvtArrow(char letter) {
  switch (letter) {
    case 'a':
      return pc::Key::Up;
    case 'b':
      return pc::Key::Down;
    case 'c':
      return pc::Key::Right;
    case 'd':
      return pc::Key::Left;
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
      if (values.back() < 10000000) values.back() = values.back() * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return values;
}

struct Step {
  bool complete;
  std::size_t used;  // bytes taken when complete, at least 1 at the top level
  // What the bytes after these belong to: a string or an overlong sequence, skipped as they come.
  Skip then = Skip::None;
};
constexpr Step kIncomplete{false, 0};

std::optional<pc::KeyEvent> csiKey(const std::vector<int>& values, char final) {
  const auto parameter = [&](std::size_t i) { return i < values.size() ? values[i] : 0; };
  pc::KeyModifiers modifiers;
  std::optional<pc::Key> key;
  switch (final) {
    case '~':
      // xterm's modifyOtherKeys: CSI 27 ; modifiers ; character ~
      if (parameter(0) == 27 && values.size() == 3)
        return characterKey(parameter(2), fromParameter(parameter(1)));
      key = tildeKey(parameter(0));
      modifiers = fromParameter(parameter(1));
      break;
    case '^':
    case '$':
    case '@':
      // rxvt: ^ with Ctrl, $ with Shift, @ with both.
      key = tildeKey(parameter(0));
      modifiers.ctrl = final == '^' || final == '@';
      modifiers.shift = final == '$' || final == '@';
      break;
    case 'u':
      return characterKey(parameter(0), fromParameter(parameter(1)));
    case 'Z':
      key = pc::Key::Tab;
      modifiers = fromParameter(parameter(1));
      modifiers.shift = true;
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
      modifiers = fromParameter(parameter(1));
      break;
  }
  if (!key) return std::nullopt;
  return pc::KeyEvent{*key, modifiers};
}

void interpretCsi(std::string_view parameters, std::string_view intermediates, char final, bool alt,
                  Events& events) {
  if (!intermediates.empty()) return;
  const auto values = numbers(parameters);
  if (!values) return;  // private replies (CSI ? ... c) and sub-parameters: not keys
  std::optional<pc::KeyEvent> event = csiKey(*values, final);
  if (!event) return;
  event->modifiers.alt = event->modifiers.alt || alt;
  events.push_back(*event);
}

// After "ESC [".
Step parseCsi(std::string_view s, bool final, bool alt, Events& events) {
  if (!s.empty() && s[0] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (s.size() < 2) return final ? Step{true, 1} : kIncomplete;
    if (s[1] >= 'A' && s[1] <= 'E')
      events.push_back({pc::Key(int(pc::Key::F1) + s[1] - 'A'), {false, false, alt}});
    return {true, 2};
  }
  std::size_t i = 0;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  const std::size_t parametersEnd = i;
  // rxvt ends shifted keys with '$', which is otherwise an intermediate byte.
  const bool rxvtShift = i < s.size() && s[i] == '$' && i > 0 && numbers(s.substr(0, i));
  if (!rxvtShift)
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x3F) ++i;
  if (i >= kMaxSequenceBytes) return {true, i, Skip::Sequence};
  if (i == s.size()) return final ? Step{true, i} : kIncomplete;
  const char last = s[i];
  // A byte that cannot be in a sequence ends it unfinished; that byte is read afresh.
  if (!rxvtShift && (last < 0x40 || last > 0x7E)) return {true, i};
  interpretCsi(s.substr(0, parametersEnd), s.substr(parametersEnd, i - parametersEnd), last, alt,
               events);
  return {true, i + 1};
}

// After "ESC O".
Step parseSs3(std::string_view s, bool final, bool alt, Events& events) {
  std::size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i >= kMaxSequenceBytes) return {true, i, Skip::Sequence};
  if (i == s.size()) return final ? Step{true, i} : kIncomplete;
  const char last = s[i];
  if (last < 0x20 || last > 0x7E) return {true, i};
  pc::KeyModifiers modifiers = fromParameter(i > 0 ? (*numbers(s.substr(0, i)))[0] : 1);
  modifiers.alt = modifiers.alt || alt;
  if (last == 'M') {
    events.push_back({pc::Key::Enter, modifiers});  // keypad Enter in application mode
  } else if ((last >= 'j' && last <= 'y') || last == 'X') {
    // The keypad's other keys in application mode (keypad transmit mode is on): * + , - . /
    // 0 to 9, and =.
    const char32_t character = last == 'X' ? U'=' : char32_t("*+,-./0123456789"[last - 'j']);
    events.push_back({pc::keyOfCharacter(character), modifiers, character});
  } else if (auto arrow = rxvtArrow(last)) {
    modifiers.ctrl = true;
    events.push_back({*arrow, modifiers});
  } else if (auto key = letterKey(last); key && last != 'G') {
    events.push_back({*key, modifiers});
  }
  return {true, i + 1};
}

// The bytes at the start of s that still belong to what is skipped; skip becomes None where
// it ends. A string (a terminal's reply or report, however long) ends at ST, BEL, CAN or SUB,
// or at an ESC that starts something else; an overlong sequence at its final byte, or before
// a byte that cannot be in it.
std::size_t skipped(std::string_view s, Skip& skip) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto byte = static_cast<unsigned char>(s[i]);
    if (skip == Skip::Sequence) {
      if (byte >= 0x20 && byte <= 0x3F) continue;
      skip = Skip::None;
      return byte >= 0x40 && byte <= 0x7E ? i + 1 : i;
    }
    if (byte == 0x07 || byte == 0x18 || byte == 0x1A) {
      skip = Skip::None;
      return i + 1;
    }
    if (byte == kEsc) {
      if (i + 1 == s.size()) return i;  // ST or the start of something else: still to come
      skip = Skip::None;
      return s[i + 1] == '\\' ? i + 2 : i;
    }
  }
  return s.size();
}

// One UTF-8 character at the start of s, typed with these modifiers.
Step parseUtf8(std::string_view s, bool final, pc::KeyModifiers modifiers, Events& events) {
  const base::Utf8Step step = base::stepUtf8(s, 0);
  if (step.cutShort) return final ? Step{true, s.size()} : kIncomplete;
  if (step.point.length == 0) return {true, step.skip};
  events.push_back({pc::Key::None, modifiers, step.point.code});
  return {true, std::size_t(step.point.length)};
}

// After ESC: a sequence, or Alt with a key.
Step parseEscape(std::string_view s, bool final, Events& events) {
  constexpr pc::KeyModifiers kAlt{false, false, true};
  if (s.empty()) {
    if (!final) return kIncomplete;
    events.push_back({pc::Key::Escape, {}});
    return {true, 0};
  }
  const auto after = [](Step step, std::size_t prefix) {
    return step.complete ? Step{true, prefix + step.used, step.then} : step;
  };
  switch (s[0]) {
    case '[':
      return after(parseCsi(s.substr(1), final, false, events), 1);
    case 'O':
      if (s.size() == 1 && final) {
        // Nothing followed: Alt+O rather than an unfinished sequence.
        events.push_back({pc::Key::O, {true, false, true}});
        return {true, 1};
      }
      return after(parseSs3(s.substr(1), final, false, events), 1);
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_':
      // The start of a string from the terminal (an operating system command, a device
      // control string, an application command such as a late graphics reply), unless
      // nothing follows: then Alt with the key.
      if (s.size() > 1) return {true, 1, Skip::String};
      if (!final) return kIncomplete;
      break;
    case kEsc:
      // ESC ESC [ ... is Alt with a key of a sequence; else the first ESC is the Esc key.
      if (s.size() == 1 && !final) return kIncomplete;
      if (s.size() >= 2 && s[1] == '[') return after(parseCsi(s.substr(2), final, true, events), 2);
      if (s.size() >= 2 && s[1] == 'O') return after(parseSs3(s.substr(2), final, true, events), 2);
      events.push_back({pc::Key::Escape, {}});
      return {true, 0};
    default:
      break;
  }
  const auto byte = static_cast<unsigned char>(s[0]);
  if (byte >= 0x80) return parseUtf8(s, final, kAlt, events);
  pc::KeyEvent event;
  if (isControl(byte)) {
    event = controlKey(byte);
    event.modifiers.alt = true;
  } else {
    // Only an unshifted key's character, or a capital, says which key Alt was held with.
    event = {pc::keyOfCharacter(byte), kAlt};
    event.modifiers.shift = byte >= 'A' && byte <= 'Z';
  }
  events.push_back(event);
  return {true, 1};
}

Step parseKey(std::string_view s, bool final, Events& events) {
  const auto byte = static_cast<unsigned char>(s[0]);
  if (byte == kEsc) {
    const Step step = parseEscape(s.substr(1), final, events);
    return step.complete ? Step{true, 1 + step.used, step.then} : step;
  }
  if (isControl(byte)) {
    events.push_back(controlKey(byte));
  } else if (byte < 0x80) {
    events.push_back({pc::Key::None, {}, byte});
  } else {
    return parseUtf8(s, final, {}, events);
  }
  return {true, 1};
}

void appendCodes(const Events& events, std::vector<std::uint8_t>& codes) {
  for (const pc::KeyEvent& event : events)
    for (std::uint8_t code : pcKeyCodes(event)) codes.push_back(code);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<pc::KeyEvent>& events) {
  held_.append(bytes);
  decode(false, events);
}

void KeyDecoder::feed(std::string_view bytes, std::vector<std::uint8_t>& codes) {
  Events events;
  feed(bytes, events);
  appendCodes(events, codes);
}

void KeyDecoder::timeOut(std::vector<pc::KeyEvent>& events) {
  decode(true, events);
}

void KeyDecoder::timeOut(std::vector<std::uint8_t>& codes) {
  Events events;
  timeOut(events);
  appendCodes(events, codes);
}

void KeyDecoder::decode(bool final, std::vector<pc::KeyEvent>& events) {
  std::size_t position = 0;
  while (position < held_.size()) {
    const std::string_view rest = std::string_view(held_).substr(position);
    if (skip_ != Skip::None) {
      const std::size_t used = skipped(rest, skip_);
      position += used;
      if (skip_ != Skip::None && used < rest.size()) break;  // an ESC that may be ST
      continue;
    }
    const Step step = parseKey(rest, final, events);
    if (!step.complete) break;
    position += step.used;
    skip_ = step.then;
  }
  held_.erase(0, position);
  if (final && skip_ != Skip::None) {
    // Nothing more came: whatever was skipped ends here, a last ESC of it with it.
    skip_ = Skip::None;
    held_.clear();
  }
}

}  // namespace zelvane::frontends::terminal
