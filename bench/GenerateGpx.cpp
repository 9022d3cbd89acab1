// tarvik_gen_gpx CACHES [SEED] [--list]: writes a generated pocket-query-like
// GPX file of CACHES caches to standard output, or with --list the cache list
// of the same caches, for timing GPX input against list input:
//
//   tarvik_gen_gpx 100000 1 > caches.gpx            # about 200 MB
//   tarvik_gen_gpx 100000 1 --list > caches.db      # the same caches, about 8 MB

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/GpxGenerator.h"

namespace {

bool Put(const std::string& bytes) { return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size(); }

}  // namespace

int main(int argc, char** argv) {
  const bool asList = argc >= 2 && std::strcmp(argv[argc - 1], "--list") == 0;
  const int args = argc - (asList ? 1 : 0);
  if (args < 2 || args > 3) {
    std::fprintf(stderr, "usage: %s CACHES [SEED] [--list]\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  const long caches = std::strtol(argv[1], &end, 10);
  if (*end != '\0' || caches < 0 || caches > 10000000) {
    std::fprintf(stderr, "%s: CACHES must be a number from 0 to 10000000\n", argv[0]);
    return 2;
  }
  const unsigned long long seed = args == 3 ? std::strtoull(argv[2], nullptr, 0) : 1;

  tarvik::TGpxGenerator generator(seed);
  std::string gpx, list;
  if (!asList) gpx = tarvik::TGpxGenerator::Head();
  for (long i = 0; i < caches; ++i) {
    generator.AppendCache(gpx, list);
    std::string& chunk = asList ? list : gpx;
    if (chunk.size() >= (1 << 20)) {
      if (!Put(chunk)) return 1;
      chunk.clear();
    }
    (asList ? gpx : list).clear();
  }
  if (!asList) gpx += tarvik::TGpxGenerator::Tail();
  if (!Put(asList ? list : gpx)) return 1;
  return std::fflush(stdout) == 0 ? 0 : 1;
}
