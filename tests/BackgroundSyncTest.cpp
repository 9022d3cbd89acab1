// The data syncs started while a file is written: a failed one is reported
// at the end, and a descriptor that cannot be synced is no failure. (A file
// saved across several syncs keeps every byte: SavePaneToFile's test.)

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "files/BackgroundSync.h"
#include "tests/support/Files.h"

namespace tarvik {
namespace {

using namespace testing_support;

enum class TDescriptor { File, Pipe, Closed };

struct TSyncCase {
  const char* name;
  TDescriptor descriptor;
  std::uint64_t written;  // the total handed to Written
  bool ok;                // what Finish gives
};

class SyncTable : public testing::TestWithParam<TSyncCase> {};

TEST_P(SyncTable, FinishTellsWhetherEverySyncHeld) {
  const TSyncCase& c = GetParam();
  TTempDir dir;
  int fd = -1, other = -1;
  switch (c.descriptor) {
    case TDescriptor::File:
      fd = ::open(dir.File("f").c_str(), O_WRONLY | O_CREAT, 0600);
      ASSERT_EQ(::write(fd, "x", 1), 1);
      break;
    case TDescriptor::Pipe: {
      int ends[2];
      ASSERT_EQ(::pipe(ends), 0);
      fd = ends[1], other = ends[0];
      break;
    }
    case TDescriptor::Closed:
      fd = ::open("/dev/null", O_WRONLY);
      ::close(fd);  // the sync then fails with EBADF, as a disk error would fail it
      break;
  }
  {
    TBackgroundSync sync(fd);
    sync.Written(c.written);
    EXPECT_EQ(sync.Finish(), c.ok);
    EXPECT_EQ(sync.Finish(), c.ok) << "asked again";
  }
  if (c.descriptor != TDescriptor::Closed) ::close(fd);
  if (other >= 0) ::close(other);
}

constexpr std::uint64_t kStep = TBackgroundSync::kSyncStep;

INSTANTIATE_TEST_SUITE_P(BackgroundSync, SyncTable,
                         testing::Values(TSyncCase{"FileAfterAStep", TDescriptor::File, kStep, true},
                                         TSyncCase{"FileBeforeAnyStep", TDescriptor::File, 1, true},
                                         TSyncCase{"PipeCannotBeSynced", TDescriptor::Pipe, kStep, true},
                                         TSyncCase{"FailedSyncIsReported", TDescriptor::Closed, 3 * kStep, false},
                                         TSyncCase{"NoSyncBeforeAStep", TDescriptor::Closed, kStep - 1, true}),
                         [](const testing::TestParamInfo<TSyncCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvik
