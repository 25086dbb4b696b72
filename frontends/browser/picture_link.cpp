#include "frontends/browser/picture_link.h"

namespace zelvane::frontends::browser {

namespace {

base::Failure problem(const std::string& why) {
  return base::failure("This link's picture cannot be shown: " + why +
                       ". The program starts at its title.");
}

}  // namespace

base::Result<std::optional<PictureLink>> readPictureLink(std::optional<std::string_view> seed,
                                                         std::optional<std::string_view> letters) {
  if (!seed && !letters) return std::optional<PictureLink>();
  if (!seed) return problem("it gives letters but no seed");
  if (!letters) return problem("it gives a seed but no letters");

  PictureLink link;
  const std::string seedText(*seed);
  // Digits only, no sign or space, and few enough that the value cannot overflow.
  unsigned value = 0;
  bool digits = !seed->empty() && seed->size() <= 5;
  for (const char c : *seed) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) value = value * 10 + unsigned(c - '0');
  }
  if (!digits || value > 65535)
    return problem("the seed is a whole number from 0 to 65535, not \"" + seedText + "\"");
  link.seed = std::uint16_t(value);

  // What the letters are first, so that one of another script, of several bytes, is not
  // counted as several letters.
  for (const char c : *letters)
    if (c != ' ' && (c < 'A' || c > 'Z') && (c < 'a' || c > 'z'))
      return problem("the letters may be only A to Z and spaces");
  if (letters->empty() || letters->size() > 3) return problem("the letters are one to three");
  link.letters = "   ";
  for (std::size_t slot = 0; slot < letters->size(); ++slot) {
    const char c = (*letters)[slot];
    link.letters[slot] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  return std::optional<PictureLink>(link);
}

}  // namespace zelvane::frontends::browser
