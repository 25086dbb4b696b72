/* The least a picture tool can do: write a finished PNG so that it survives a crash. The
 * bytes are built in; the work is the temporary file, fsync, rename and fsync of the folder. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const unsigned char picture[] = {
#include "picture.inc"
};

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "floor.png";
  char temporary[4096];
  if (snprintf(temporary, sizeof temporary, "%s.tmp", path) >= (int)sizeof temporary) return 1;
  const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 1;
  size_t done = 0;
  while (done < sizeof picture) {
    const ssize_t n = write(fd, picture + done, sizeof picture - done);
    if (n < 0) return 1;
    done += (size_t)n;
  }
  if (fsync(fd) != 0 || close(fd) != 0 || rename(temporary, path) != 0) return 1;
  char folder[4096];
  strcpy(folder, path);
  char* slash = strrchr(folder, '/');
  if (slash == NULL)
    strcpy(folder, ".");
  else
    slash[slash == folder] = '\0';
  const int dir = open(folder, O_RDONLY | O_DIRECTORY);
  if (dir < 0 || fsync(dir) != 0) return 1;
  close(dir);
  return 0;
}
