// tarvik-convert over the catalogue of bad input files (BadInputCatalogue.h):
// it must exit normally with the counters and bytes worked out for each, or with
// the open failure and its message, and its peak resident memory must stay
// within three times the input plus a constant.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/BadInputCatalogue.h"
#include "tests/support/Files.h"

namespace tarvik {
namespace bad_input {
void PrintTo(const TBadInput& c, std::ostream* os) { *os << c.name; }
}  // namespace bad_input

namespace {

using namespace testing_support;
using namespace bad_input;

const std::string kCommand = TARVIK_CONVERT_COMMAND;

// The single long line the command takes.
constexpr std::uint64_t kLongLine = std::uint64_t{200} << 20;
// Room beyond three times the input: the program, its libraries and the
// pages the test process had resident when it forked the command. A
// sanitizer's shadow memory and allocator about double those.
#ifdef TARVIK_SANITIZED
constexpr long kConstantKiB = 128 << 10;
#else
constexpr long kConstantKiB = 64 << 10;
#endif

std::string CountersLine(const TBadInput& c) {
  return "Records: " + std::to_string(c.records) + "  Size: " + std::to_string(c.output.size()) +
         "  Errors: " + std::to_string(c.errors) + "\n";
}

class BadInputCommand : public testing::TestWithParam<TBadInput> {};

TEST_P(BadInputCommand, CountsAsWorkedOutWithinThreeTimesTheInput) {
  const TBadInput& c = GetParam();
  TTempDir dir;
  const std::string path = CasePath(dir.Path(), c);
  c.make(path);
  struct stat st {};
  const bool isFile = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const long inputKiB = isFile ? static_cast<long>(st.st_size >> 10) : 0;

  const TCommandResult r = RunCommand(kCommand, {path});
  if (c.opens) {
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, CountersLine(c));
    EXPECT_TRUE(r.out == c.output) << "output of " << r.out.size() << " bytes, expected " << c.output.size();
  } else {
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, OpenErrorText(path) + "\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_LE(r.peakResidentKiB, 3 * inputKiB + kConstantKiB) << "input " << inputKiB << " KiB";
  std::printf("%s: input %ld KiB, peak resident %ld KiB\n", c.name.c_str(), inputKiB, r.peakResidentKiB);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BadInputCommand, testing::ValuesIn(Catalogue(kLongLine)),
                         [](const testing::TestParamInfo<TBadInput>& info) { return info.param.name; });

}  // namespace
}  // namespace tarvik
