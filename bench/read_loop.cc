// The floor the whole-run benchmark compares novrak with: reads each named
// file to its end with read() into one buffer of 128 KiB, the size of
// novrak's own reads, and does nothing with the bytes.
//
// Usage: read_loop FILE...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  static char buffer[128 * 1024];
  for (int i = 1; i < argc; ++i) {
    const int file = open(argv[i], O_RDONLY);
    if (file < 0) {
      std::perror(argv[i]);
      return 1;
    }
    ssize_t got;
    while ((got = read(file, buffer, sizeof buffer)) > 0) {
    }
    close(file);
    if (got < 0) {
      std::perror(argv[i]);
      return 1;
    }
  }
  return 0;
}
