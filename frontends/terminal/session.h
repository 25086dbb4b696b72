#pragma once
// The terminal taken over for the program: raw mode, and the one way of giving it back that
// every way out of the process uses. Process-wide, as signals are; one session at a time.
#include <string_view>

namespace zelvane::frontends::terminal {

struct SessionSettings {
  int inputFd = 0;   // the terminal whose modes are changed and restored
  int outputFd = 1;  // where the restoring bytes go
  // Restore on SIGINT, SIGTERM, SIGHUP, SIGQUIT and the crash signals, suspend restored on
  // SIGTSTP, come back on SIGCONT, notice SIGWINCH. Off for tests that stay in-process.
  bool handleSignals = true;
};

// Saves the terminal's modes and enters raw mode; false (nothing changed) when the input is
// not a terminal.
bool beginSession(const SessionSettings& settings);

// The bytes written on entering raw mode (and again after a suspension) and on restoring.
// At most 255 bytes each; the restoring ones must undo the entering ones.
void setSessionBytes(std::string_view enter, std::string_view restore);

// Writes the restoring bytes and puts the saved modes back, discarding input not yet read (a
// paste meant for the program must not run in the shell: here, as long as it goes on
// arriving, up to a second; on a signal, what has come); later calls do nothing.
// Async-signal-safe; also run at exit.
void restoreTerminal();

// Marks a write to the terminal in progress. A restore meanwhile (a signal) may find a
// sequence or picture left open, and ends it with CAN first; at any other time it sends no
// CAN, which some terminals draw as a glyph.
class WriteInProgress {
 public:
  WriteInProgress();
  ~WriteInProgress();
  WriteInProgress(const WriteInProgress&) = delete;
  WriteInProgress& operator=(const WriteInProgress&) = delete;
};

// Restores, and puts back the signal dispositions found; for tests.
void endSession();

// Readable when a signal asks for the screen to be drawn afresh; drain with takeEvents.
int sessionWakeFd();

struct SessionEvents {
  bool resized = false;  // SIGWINCH
  bool resumed = false;  // back from a suspension, in raw mode again
};
SessionEvents takeSessionEvents();

}  // namespace zelvane::frontends::terminal
