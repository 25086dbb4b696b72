// zelvane-reveal: a picture of what a stereogram hides, its depths as greys.
#include <malloc.h>

#include "tools/command_line/tool_main.h"
#include "tools/reveal/reveal_run.h"

int main(int argc, char** argv) {
  // Each thread that allocates would get an arena of its own, 64 MB of address space; the
  // threads here allocate a few tables once, and two arenas serve them.
  ::mallopt(M_ARENA_MAX, 2);
  return zelvane::tools::runMain("zelvane-reveal", zelvane::tools::reveal::runReveal, argc, argv);
}
