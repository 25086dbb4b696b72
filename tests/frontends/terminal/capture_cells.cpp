// Reads a `tmux capture-pane -p -e` capture on standard input and prints the colours of the
// cells from column FIRST to LAST of ROW, as "r;g;b/r;g;b" (foreground/background), one line
// per distinct pair; "default" for the terminal's own colour.
//   zelvane_terminal_capture_cells ROW FIRST LAST < capture
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <set>
#include <string>

#include "tests/frontends/terminal/terminal_emulator.h"

namespace {

std::string name(const std::optional<zelvane::base::Rgb>& colour) {
  if (!colour) return "default";
  return std::to_string(colour->r) + ";" + std::to_string(colour->g) + ";" +
         std::to_string(colour->b);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: zelvane_terminal_capture_cells ROW FIRST LAST < capture\n";
    return 2;
  }
  const int row = std::atoi(argv[1]);
  const int first = std::atoi(argv[2]);
  const int last = std::atoi(argv[3]);
  const std::string capture(std::istreambuf_iterator<char>(std::cin), {});
  zelvane::tests::TerminalEmulator terminal(200, 60);
  terminal.autowrap = false;
  for (char c : capture) {
    if (c == '\n') {
      terminal.feed("\r\n");
    } else {
      terminal.feed(std::string(1, c));
    }
  }
  for (const std::string& odd : terminal.unknown) std::cerr << "not understood: " << odd << "\n";
  std::set<std::string> pairs;
  for (int column = first; column <= last; ++column) {
    const auto& cell = terminal.at(column, row);
    pairs.insert(name(cell.foreground) + "/" + name(cell.background));
  }
  for (const std::string& pair : pairs) std::cout << pair << "\n";
  return terminal.unknown.empty() ? 0 : 1;
}
