#include "frontends/terminal/session.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace zelvane::frontends::terminal {

namespace {

// Ending the process: restore, then let the signal do what it would have done.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                  SIGBUS, SIGFPE,  SIGILL, SIGABRT};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr std::size_t kMaxBytes = 256;

struct Bytes {
  char data[kMaxBytes];
  std::size_t length = 0;
};

// Everything the handlers read is set up before they are installed or changed with the
// signals blocked.
int inputFd = -1;
int outputFd = -1;
termios savedModes{};
termios rawModes{};
Bytes enterBytes;
Bytes restoreBytes;
int wakePipe[2] = {-1, -1};
bool handlersInstalled = false;
struct sigaction previous[NSIG];

volatile sig_atomic_t sessionOpen = 0;  // begun and not yet given back for good
volatile sig_atomic_t rawInForce = 0;
volatile sig_atomic_t resizedFlag = 0;
volatile sig_atomic_t resumedFlag = 0;
volatile sig_atomic_t writing = 0;

void writeBytes(const Bytes& bytes) {
  const char* p = bytes.data;
  std::size_t left = bytes.length;
  while (left > 0) {
    const ssize_t n = ::write(outputFd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone; nothing more to do for it
    }
    p += n;
    left -= std::size_t(n);
  }
}

void wake() {
  if (wakePipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
  }
}

void enterRawNow() {
  ::tcsetattr(inputFd, TCSANOW, &rawModes);
  writeBytes(enterBytes);
  rawInForce = 1;
}

void leaveRawNow() {
  if (!rawInForce) return;
  rawInForce = 0;
  // CAN: whatever sequence or picture the interrupted write left open ends here. (A string
  // terminator after it would stand alone, and terminals complain of it.)
  if (writing) writeBytes(Bytes{{'\x18'}, 1});
  writeBytes(restoreBytes);
  ::tcsetattr(inputFd, TCSANOW, &savedModes);
  ::tcflush(inputFd, TCIFLUSH);
}

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kEndingSignals) sigaddset(&set, s);
  for (int s : kOtherSignals) sigaddset(&set, s);
  return set;
}

// Keeps handlers out while the main flow changes what they read.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    const sigset_t set = handledSignals();
    sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

void setDefault(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handledSignals();
  action.sa_flags = (signal == SIGWINCH || signal == SIGCONT) ? SA_RESTART : 0;
  sigaction(signal, &action, nullptr);
}

void onEndingSignal(int signal) {
  const int savedErrno = errno;
  leaveRawNow();
  sessionOpen = 0;
  setDefault(signal);
  // Pending until this handler returns (a fault instead comes back at once).
  raise(signal);
  errno = savedErrno;
}

void onStopSignal(int signal) {
  const int savedErrno = errno;
  const bool wasRaw = rawInForce != 0;
  leaveRawNow();
  setDefault(signal);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal);
  raise(signal);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stopped here until SIGCONT
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  install(signal, onStopSignal);
  if (sessionOpen && wasRaw) {
    enterRawNow();
    resumedFlag = 1;
    wake();
  }
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  // Stopped without our knowing (SIGSTOP): the shell may have set its own modes meanwhile.
  if (sessionOpen && rawInForce) {
    enterRawNow();
    resumedFlag = 1;
    wake();
  }
  errno = savedErrno;
}

void onResize(int) {
  const int savedErrno = errno;
  resizedFlag = 1;
  wake();
  errno = savedErrno;
}

void copyBytes(Bytes& to, std::string_view from) {
  to.length = std::min(from.size(), kMaxBytes);
  std::memcpy(to.data, from.data(), to.length);
}

}  // namespace

bool beginSession(const SessionSettings& settings) {
  termios modes{};
  if (::tcgetattr(settings.inputFd, &modes) != 0) return false;
  static const bool atExitRegistered = std::atexit(restoreTerminal) == 0;
  (void)atExitRegistered;
  SignalsBlocked blocked;
  inputFd = settings.inputFd;
  outputFd = settings.outputFd;
  savedModes = modes;
  rawModes = modes;
  cfmakeraw(&rawModes);
  rawModes.c_cc[VMIN] = 1;
  rawModes.c_cc[VTIME] = 0;
  if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = -1;
  resizedFlag = 0;
  resumedFlag = 0;
  sessionOpen = 1;
  if (settings.handleSignals && !handlersInstalled) {
    for (int s : kEndingSignals) sigaction(s, nullptr, &previous[s]);
    for (int s : kOtherSignals) sigaction(s, nullptr, &previous[s]);
    for (int s : kEndingSignals) install(s, onEndingSignal);
    install(SIGTSTP, onStopSignal);
    install(SIGCONT, onContinue);
    install(SIGWINCH, onResize);
    handlersInstalled = true;
  }
  enterRawNow();
  return true;
}

void setSessionBytes(std::string_view enter, std::string_view restore) {
  SignalsBlocked blocked;
  copyBytes(enterBytes, enter);
  copyBytes(restoreBytes, restore);
}

// A paste goes on arriving after the key that ended the program: read away what comes until
// the terminal has been quiet a while.
void discardTypedAhead() {
  constexpr int kQuietMs = 50;
  constexpr int kLongestMs = 1000;
  const auto nowMs = [] {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return long(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  };
  const long endMs = nowMs() + kLongestMs;
  pollfd ready{inputFd, POLLIN, 0};
  char buffer[4096];
  while (nowMs() < endMs) {
    ready.revents = 0;
    if (::poll(&ready, 1, kQuietMs) <= 0 || (ready.revents & POLLIN) == 0) return;
    if (::read(inputFd, buffer, sizeof buffer) <= 0) return;
  }
}

void restoreTerminal() {
  SignalsBlocked blocked;
  if (rawInForce) discardTypedAhead();
  leaveRawNow();
  sessionOpen = 0;
}

void endSession() {
  restoreTerminal();
  SignalsBlocked blocked;
  if (handlersInstalled) {
    for (int s : kEndingSignals) sigaction(s, &previous[s], nullptr);
    for (int s : kOtherSignals) sigaction(s, &previous[s], nullptr);
    handlersInstalled = false;
  }
}

WriteInProgress::WriteInProgress() {
  writing = writing + 1;
}

WriteInProgress::~WriteInProgress() {
  writing = writing - 1;
}

int sessionWakeFd() {
  return wakePipe[0];
}

SessionEvents takeSessionEvents() {
  SignalsBlocked blocked;
  char drain[64];
  while (wakePipe[0] >= 0 && ::read(wakePipe[0], drain, sizeof drain) > 0) {
  }
  SessionEvents events{resizedFlag != 0, resumedFlag != 0};
  resizedFlag = 0;
  resumedFlag = 0;
  return events;
}

}  // namespace zelvane::frontends::terminal
