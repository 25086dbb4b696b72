#pragma once
// The front ends the zelvane binary can run on, in the order they are tried.
#include <string>
#include <string_view>

#include "base/result.h"
#include "pc/front_end.h"

namespace zelvane::frontends {

struct FrontEndEntry {
  const char* name;
  // Why this front end may open here, as one line for a user: checked before open.
  const char* needs;
  bool (*canOpen)();
  // The front end, or why it could not open after all (a display server that refused, say),
  // as a clause for a user.
  base::Result<pc::FrontEnd*> (*open)();
};

// "window, terminal": the names, for messages.
std::string frontEndNames();

// The entry of that name, or null.
const FrontEndEntry* findFrontEnd(std::string_view name);

// The first front end of the list that opens here; null, after one line on standard error,
// when none does.
pc::FrontEnd* openFirstFrontEnd();

// That front end, or null after one line on standard error saying why it cannot open.
pc::FrontEnd* openNamedFrontEnd(const FrontEndEntry& entry);

// Ends the process with status 1 after a failure that no screen can show (out of memory):
// the terminal, where one was taken, is given back first, then "zelvane: REASON" goes to
// standard error, so the line lands in the user's shell as it was.
[[noreturn]] void endWithFailure(const char* reason);

}  // namespace zelvane::frontends
