// The entry point of every fuzz target, for libFuzzer and for the corpus
// replayer: the input goes to the target's FuzzOne.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarvik::fuzz::TFuzzInput in(data, size);
  tarvik::fuzz::FuzzOne(in);
  return 0;
}
