// tarvik_gpx_read FILE: runs only the GPX reader over FILE ("-": standard
// input), reading it in 1 MiB pieces and dropping the lines it gives, for
// timing the reader against a plain XML checker on the same file:
//
//   hyperfine -N 'xmlwf caches.gpx' 'build/bench/tarvik_gpx_read caches.gpx'
//
// Prints the number of lines and bytes on standard output and exits 0; a file
// the reader refuses gives its message on standard error and exit 1, one
// that cannot be read exit 2.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "inputs/GpxCacheReader.h"
#include "platform/Exceptions.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const int fd = path == "-" ? 0 : open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(errno));
    return 2;
  }
  std::vector<char> buffer(std::size_t{1} << 20);
  std::string lines;
  unsigned long long bytes = 0;
  try {
    tarvik::TGpxCacheReader reader(path);
    for (;;) {
      const ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(errno));
        return 2;
      }
      if (n == 0) break;
      bytes += static_cast<unsigned long long>(n);
      reader.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), lines);
      lines.clear();
    }
    reader.Finish(lines);
    std::printf("%zu lines, %llu bytes\n", reader.LineCount(), bytes);
  } catch (const tarvik::Exception& e) {
    std::fprintf(stderr, "%s\n", e.DisplayMessage().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
