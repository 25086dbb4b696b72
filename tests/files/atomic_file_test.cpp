/*
 * Checks that writing a file replaces it whole or leaves the old one as it was, with nothing extra
 * in the folder. The tests go through writeFileAtomically for a single call and through
 * AtomicFile's open, write and commit for pieces, then compare content, mode and the number of
 * folder entries. Those that need a signal or a kill run the write in a forked child, and the
 * parent judges how the child ended and what it left. Bare file names work because the TempFolder
 * of each test is also the working directory, and an empty reasonOf() means success.
 */
#include "files/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstring>
#include <filesystem>
#include <iterator>

#include "tests/harness.h"

namespace zelvane::tests {
namespace {

namespace fs = std::filesystem;

// Counts every name directly in the folder, hidden ones too, so a leftover temporary shows up
// whatever it is called. Subfolders count as one entry and are not entered.
std::size_t entries(const fs::path& folder) {
  return std::size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Follows symbolic links, so a link gives its target's mode. Returns 0 when stat fails, which
// matches none of the modes expected below.
mode_t modeOf(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Sets the umask for the scope of a test.
class Umask {
 public:
  // umask() can only be read by setting it, and it returns the old mask, which the destructor puts
  // back. The mask belongs to the whole process, so without that it would leak into later tests.
  explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
  ~Umask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

TEST(AtomicFile, ReplacesAFileWhole) {
  TempFolder folder;
  // A fixed mask keeps the 0644 expected below from depending on the shell that runs the tests.
  const Umask mask(022);
  folder.write("out.dat", {'o', 'l', 'd'});
  const std::vector<std::uint8_t> bytes = {'n', 'e', 'w', '!'};
  ASSERT_EQ(reasonOf(files::writeFileAtomically("out.dat", bytes)), "");
  EXPECT_EQ(readText(folder.path() / "out.dat"), "new!");
  EXPECT_EQ(fs::status(folder.path() / "out.dat").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  EXPECT_EQ(entries(folder.path()), 1u);
}

TEST(AtomicFile, RefusesWhatItCannotReplaceAndLeavesNothingBehind) {
  TempFolder folder;
  // Nobody reads from this pipe, so a plain open for writing would block forever; the refusal has
  // to come before such an open.
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  fs::create_directory("folder");
  // What /dev/stdout is when the output goes into a pipe: a link to "pipe:[N]", no name.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // The link resolves only while the descriptor is open, so both ends are closed after the last
  // check.
  fs::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), "stdout");
  const struct {
    const char* path;
    const char* error;
  } cases[] = {
      {"pipe", "cannot write 'pipe': it is a pipe, not a regular file"},
      {"stdout", "cannot write 'stdout': it is a pipe, not a regular file"},
      {"folder", "cannot write 'folder': it is a folder, not a regular file"},
      {"/dev/null", "cannot write '/dev/null': it is a device, not a regular file"},
      {"missing/out.dat", "cannot write 'missing/out.dat': No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(reasonOf(files::writeFileAtomically(c.path, std::vector<std::uint8_t>{1, 2})),
              c.error);
  }
  // A device or pipe named as the output stays what it was.
  EXPECT_TRUE(fs::is_fifo(folder.path() / "pipe"));
  EXPECT_TRUE(fs::is_directory(folder.path() / "folder"));
  // The pipe, the folder and the stdout link made above, and no temporary.
  EXPECT_EQ(entries(folder.path()), 3u);
  ::close(ends[0]);
  ::close(ends[1]);
}

const std::vector<std::uint8_t> kNew = {'n', 'e', 'w'};

TEST(AtomicFile, ANewFileTakesTheUmaskAndAReplacedOneKeepsItsMode) {
  TempFolder folder;
  const struct {
    mode_t umask;
    mode_t existing;  // 0: no file before
    mode_t expected;
  } cases[] = {
      {022, 0, 0644},    {077, 0, 0600},    {0, 0, 0666},      {027, 0, 0640},
      {022, 0600, 0600}, {022, 0755, 0755}, {077, 0664, 0664}, {0, 0400, 0400},
  };
  // A new file gets 0666 without the mask's bits, so 027 gives 0640. An existing mode is kept even
  // where the mask would clear it, as 0664 under 077, and even where the owner may not write, as
  // 0400.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << std::oct << "umask " << c.umask << ", existing " << c.existing);
    const Umask mask(c.umask);
    fs::remove("out.dat");
    if (c.existing != 0) {
      folder.write("out.dat", {'o', 'l', 'd'});
      // chmod ignores the umask, while a mode given at creation would lose the masked bits: 0664
      // under 077 would become 0600.
      ASSERT_EQ(::chmod("out.dat", c.existing), 0);
    }
    ASSERT_EQ(reasonOf(files::writeFileAtomically("out.dat", kNew)), "");
    EXPECT_EQ(modeOf("out.dat"), c.expected);
    EXPECT_EQ(readText("out.dat"), "new");
  }
}

TEST(AtomicFile, ASymbolicLinkIsWrittenThroughAndKept) {
  TempFolder folder;
  fs::create_directory("real");
  folder.write("real/target.dat", {'o', 'l', 'd'});
  ASSERT_EQ(::chmod("real/target.dat", 0600), 0);
  fs::create_symlink("real/target.dat", "link.dat");
  fs::create_symlink("link.dat", "link-to-link.dat");
  // The second name takes two hops to the target, and both links must still be links afterwards.
  for (const char* name : {"link.dat", "link-to-link.dat"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(reasonOf(files::writeFileAtomically(name, kNew)), "");
    EXPECT_TRUE(fs::is_symlink(name));
    EXPECT_EQ(readText("real/target.dat"), "new");
    EXPECT_EQ(modeOf("real/target.dat"), 0600u);
  }
  EXPECT_EQ(fs::read_symlink("link.dat"), "real/target.dat");
  EXPECT_EQ(entries(folder.path()), 3u);
  // A temporary could also be left beside the target and not beside the link, so the inner folder
  // is counted too.
  EXPECT_EQ(entries(folder.path() / "real"), 1u);

  // A link to nothing names no file to replace; writing would have to guess one.
  fs::create_symlink("nowhere/gone.dat", "dangling.dat");
  EXPECT_EQ(reasonOf(files::writeFileAtomically("dangling.dat", kNew)),
            "cannot write 'dangling.dat': it is a symbolic link to nothing");
  EXPECT_TRUE(fs::is_symlink("dangling.dat"));
  EXPECT_EQ(entries(folder.path()), 4u);
}

TEST(AtomicFile, ANameAsLongAsTheFileSystemAllowsIsWritten) {
  TempFolder folder;
  // Common file systems allow 255 bytes in a name. This one has 254, so a temporary named by
  // adding even two characters to it would be refused.
  const std::string name = std::string(250, 'n') + ".png";
  ASSERT_EQ(name.size(), 254u);
  // The first round creates the file and the second replaces it.
  for (const char* round : {"new", "replaced"}) {
    SCOPED_TRACE(round);
    ASSERT_EQ(reasonOf(files::writeFileAtomically(name, kNew)), "");
    EXPECT_EQ(readText(name), "new");
    EXPECT_EQ(entries(folder.path()), 1u);
  }
}

TEST(AtomicFile, RefusesTheFileOfAnInputByAnyName) {
  TempFolder folder;
  folder.write("input.png", {'i', 'n'});
  fs::create_hard_link("input.png", "hard.png");
  fs::create_symlink("input.png", "soft.png");
  folder.write("other.png", {'o'});
  // The identity is taken from the file, not from its name, so it also matches through the hard
  // link, the symbolic link and the longer path.
  const std::vector<files::FileIdentity> inputs = {*files::identityOf("input.png")};
  for (const char* name : {"input.png", "hard.png", "soft.png", "./input.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(reasonOf(files::checkNotAnInput(name, inputs)),
              std::string("will not write '") + name + "': it is the file being read");
    EXPECT_EQ(reasonOf(files::writeFileAtomically(name, kNew, inputs)),
              std::string("will not write '") + name + "': it is the file being read");
    EXPECT_EQ(readText("input.png"), "in");
  }
  EXPECT_EQ(reasonOf(files::checkNotAnInput("other.png", inputs)), "");
  // A name that does not exist yet cannot be an input. The check must not create it either: the
  // count below stays at four.
  EXPECT_EQ(reasonOf(files::checkNotAnInput("new.png", inputs)), "");
  EXPECT_EQ(reasonOf(files::writeFileAtomically("other.png", kNew, inputs)), "");
  EXPECT_EQ(entries(folder.path()), 4u);
}

// The signal a test sends once the temporary holds its first bytes: a file size limit stops
// the write there, and its signal's handler sends this one.
int signalMidWrite = 0;

// A handler is given only its own signal's number, so the one to send comes through the global.
void sendSignalMidWrite(int) {
  ::raise(signalMidWrite);
}

// What a front end's own handler does (the terminal gives itself back): leave a mark, end.
void markAndEnd(int) {
  // Only calls allowed inside a signal handler are used here: open, close and _exit. The file
  // proves that the handler ran, and status 3 differs from the child's normal 0.
  const int fd = ::open("earlier-handler-ran", O_WRONLY | O_CREAT, 0600);
  if (fd >= 0) ::close(fd);
  ::_exit(3);
}

TEST(AtomicFile, ASignalThatEndsTheWriteRemovesTheTemporary) {
  const struct {
    int signal;
    bool earlierHandler;
  } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGINT, false}, {SIGTERM, true}, {SIGINT, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << strsignal(c.signal) << (c.earlierHandler ? ", with a handler of its own" : ""));
    TempFolder folder;
    folder.write("out.dat", {'o', 'l', 'd'});
    // The child has its own handlers, size limit and copy of the globals, so the signal ends it
    // and not the test program.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // With a name, the temporary is something that must be removed; an unnamed one would vanish
      // with the process and prove nothing.
      files::namedTemporariesOnly = true;
      // Installed before the write starts, so that the writer finds it in place and has to hand
      // the signal on to it.
      if (c.earlierHandler) std::signal(c.signal, markAndEnd);
      signalMidWrite = c.signal;
      std::signal(SIGXFSZ, sendSignalMidWrite);
      // Only the soft limit is lowered. The megabyte written below passes 4096 bytes, and the
      // attempt to go beyond raises SIGXFSZ with part of the data already in the temporary.
      const rlimit size{4096, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &size);
      (void)files::writeFileAtomically("out.dat", std::vector<std::uint8_t>(1 << 20, 7));
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.earlierHandler) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
      EXPECT_TRUE(fs::exists("earlier-handler-ran"));
      // Removed so that the count below sees only out.dat and a possible leftover.
      fs::remove("earlier-handler-ran");
    } else {
      // The child must die of the signal itself, not exit with a code, so that a parent process or
      // shell sees the true cause.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    }
    EXPECT_EQ(readText("out.dat"), "old");
    EXPECT_EQ(entries(folder.path()), 1u);
  }
}

// Whether folder's file system gives files that have no name until they are linked in.
bool takesUnnamedFiles(const fs::path& folder) {
  // O_TMPFILE takes the folder, not a file name. Any failure counts as no support.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Written in pieces, the file appears only when committed; dropped before that, or after a
// failed piece, it leaves the old file and no temporary. Its temporary has no name where the
// file system allows one, else a name beside it.
TEST(AtomicFile, APieceByPieceFileAppearsOnlyWhenCommitted) {
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "named" : "unnamed where it can be");
    files::namedTemporariesOnly = named;
    TempFolder folder;
    // out.dat alone makes 1; a named temporary beside it makes 2.
    const std::size_t whileWritten = named || !takesUnnamedFiles(folder.path()) ? 2u : 1u;
    folder.write("out.dat", {'o', 'l', 'd'});
    {
      // This one leaves its scope without commit, so its destructor has to discard what was
      // written.
      files::AtomicFile file;
      ASSERT_EQ(reasonOf(file.open("out.dat")), "");
      ASSERT_EQ(reasonOf(file.write(std::vector<std::uint8_t>{'n', 'e'})), "");
      EXPECT_EQ(readText("out.dat"), "old");
      EXPECT_EQ(entries(folder.path()), whileWritten);
    }
    EXPECT_EQ(readText("out.dat"), "old");
    EXPECT_EQ(entries(folder.path()), 1u);

    files::AtomicFile file;
    ASSERT_EQ(reasonOf(file.open("out.dat")), "");
    for (const char* piece : {"ne", "w", "!"})
      ASSERT_EQ(reasonOf(file.write(
                    std::span(reinterpret_cast<const std::uint8_t*>(piece), std::strlen(piece)))),
                "");
    ASSERT_EQ(reasonOf(file.commit()), "");
    EXPECT_EQ(readText("out.dat"), "new!");
    EXPECT_EQ(entries(folder.path()), 1u);
  }
  // SigkillMidWriteLeavesNothingBehind does not set this flag and needs it false, as a named
  // temporary would outlast the kill.
  files::namedTemporariesOnly = false;
}

// Under nohup SIGHUP is ignored, in a script's background job SIGINT: such a signal arriving
// mid-write changes nothing, the file is written whole, and the signal is still ignored after.
TEST(AtomicFile, ASignalFoundIgnoredStaysIgnored) {
  for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
    for (const bool named : {true, false}) {
      SCOPED_TRACE(::testing::Message() << strsignal(signal) << (named ? ", named" : ""));
      TempFolder folder;
      folder.write("out.dat", {'o', 'l', 'd'});
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        files::namedTemporariesOnly = named;
        // Set before open, so that the signal is already ignored when the writer first meets it.
        std::signal(signal, SIG_IGN);
        files::AtomicFile file;
        // Each exit code names the step that failed: 1 before the signal, 2 after it, 3 when the
        // signal is no longer ignored at the end.
        if (!file.open("out.dat") || !file.write(std::vector<std::uint8_t>{'n', 'e'})) ::_exit(1);
        ::raise(signal);
        if (!file.write(std::vector<std::uint8_t>{'w', '!'}) || !file.commit()) ::_exit(2);
        struct sigaction after {};
        ::sigaction(signal, nullptr, &after);
        ::_exit(after.sa_handler == SIG_IGN ? 0 : 3);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(readText("out.dat"), "new!");
      EXPECT_EQ(entries(folder.path()), 1u);
    }
  }
}

// An end no handler sees leaves the old file and nothing beside it, where the file system
// takes unnamed files.
TEST(AtomicFile, SigkillMidWriteLeavesNothingBehind) {
  TempFolder folder;
  if (!takesUnnamedFiles(folder.path())) GTEST_SKIP() << "no O_TMPFILE here";
  folder.write("out.dat", {'o', 'l', 'd'});
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    files::AtomicFile file;
    // The data is in the temporary before the kill. SIGKILL cannot be caught, so no cleanup code
    // runs, and only the kernel's freeing of a file without a name can leave the folder as it was.
    if (!file.open("out.dat") || !file.write(std::vector<std::uint8_t>(1 << 20, 7))) ::_exit(1);
    ::kill(::getpid(), SIGKILL);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(readText("out.dat"), "old");
  EXPECT_EQ(entries(folder.path()), 1u);
}

}  // namespace
}  // namespace zelvane::tests
