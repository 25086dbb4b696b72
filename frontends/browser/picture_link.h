#pragma once
// A link to a picture: the page's address names the seed and the letters, and the page opens
// on the picture zelvane-render makes of them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace zelvane::frontends::browser {

struct PictureLink {
  std::uint16_t seed = 0;  // the clock's value while the program draws it
  std::string letters;     // three slots as the dialog stores them: capitals or spaces
};

// seed and letters as the address gives them (nullopt: not there); no link when neither is.
// Both or neither: a seed alone or letters alone is refused. The seed is 0 to 65535; the
// letters one to three, each a letter of either case or a space, the slots after them blank, as
// zelvane-render takes them. A refusal says why, and that the program starts at its title.
base::Result<std::optional<PictureLink>> readPictureLink(std::optional<std::string_view> seed,
                                                         std::optional<std::string_view> letters);

}  // namespace zelvane::frontends::browser
