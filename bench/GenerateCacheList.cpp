// tarvik_gen_cachelist LINES [SEED]: writes a generated cache list of LINES
// lines (CR LF line ends) to standard output, for the command-line benchmarks:
//
//   tarvik_gen_cachelist 1000000 1 > caches.txt     # about 100 MB

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/CacheListGenerator.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s LINES [SEED]\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  const long lines = std::strtol(argv[1], &end, 10);
  if (*end != '\0' || lines < 0 || lines > 100000000) {
    std::fprintf(stderr, "%s: LINES must be a number from 0 to 100000000\n", argv[0]);
    return 2;
  }
  const unsigned long long seed = argc == 3 ? std::strtoull(argv[2], nullptr, 0) : 1;

  tarvik::TCacheListGenerator generator(seed);
  std::string chunk;
  for (long i = 0; i < lines; ++i) {
    generator.AppendLine(chunk);
    chunk += "\r\n";
    if (chunk.size() >= (1 << 20) || i + 1 == lines) {
      if (std::fwrite(chunk.data(), 1, chunk.size(), stdout) != chunk.size()) {
        std::perror("tarvik_gen_cachelist");
        return 1;
      }
      chunk.clear();
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
