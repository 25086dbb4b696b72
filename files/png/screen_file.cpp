#include "files/png/screen_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/atomic_file.h"

namespace zelvane::files::png {

std::string pictureFileStem(unsigned seed, std::string_view letters, std::string_view note) {
  std::string stem = "zelvane-" + std::to_string(seed);
  if (!letters.empty()) {
    stem += '-';
    for (char letter : letters) stem += letter == ' ' ? '_' : letter;
  }
  if (!note.empty()) {
    stem += '-';
    for (char c : note) stem += c == ' ' ? '-' : c;
  }
  return stem;
}

base::Result<std::string> writeNewPicture(const std::string& stem, const base::IndexedPixels& image,
                                          const PngOptions& options) {
  constexpr int kMostTries = 10000;
  for (int number = 1; number <= kMostTries; ++number) {
    const std::string name = stem + (number == 1 ? "" : "-" + std::to_string(number)) + ".png";
    // The name is ours once created here; the atomic write then replaces only our empty file.
    // O_EXCL also refuses a symbolic link, so nothing is written through one.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return base::failure("cannot write '" + name + "': " + std::strerror(errno));
    }
    ::close(fd);
    // An empty file under the name is no picture: it goes too if the user ends the process.
    RemovedOnSignal placeholder(name);
    base::Status written = writePng(name, image, options);
    if (written) {
      placeholder.release();
      return name;
    }
    ::unlink(name.c_str());
    return base::failure(written.error());
  }
  return base::failure("no free name for " + stem + ".png");
}

}  // namespace zelvane::files::png
