/*
 * Ends the process at the first broken property, its report already on stderr.
 */
#include "fuzz/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace tarvik::fuzz {

void Fail(const char* file, int line, const char* property, const std::string& detail) {
  std::fprintf(stderr, "\nPROPERTY FAILED at %s:%d\n  %s\n  %s\n", file, line, property, detail.c_str());
  // abort() need not flush open streams, so the report is flushed first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace tarvik::fuzz
