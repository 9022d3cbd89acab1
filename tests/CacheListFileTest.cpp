#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>
#include <utility>

#include "inputs/CacheListFile.h"
#include "inputs/GpxCacheReader.h"
#include "platform/Exceptions.h"
#include "tests/support/Files.h"
#include "tests/support/GpxLines.h"

namespace tarvik {
namespace {

using namespace testing_support;

// Read's text of a GPX file: its lines, or the message it is refused with.
std::string LinesOrMessage(int fd) {
  try {
    return ReadCacheListFrom(fd, "q.gpx");
  } catch (const EGpxError& e) {
    return e.what();
  }
}

std::string LinesOrMessage(const std::string& gpx) {
  try {
    return CacheListFromGpx(gpx, "q.gpx");
  } catch (const EGpxError& e) {
    return e.what();
  }
}

// A file of several megabytes is read into the window in parts on the cores
// there are: its lines, or the fault and its line, are those of one scan of
// the whole text, from a file and from a pipe.
TEST(GpxRead, InPartsGivesWhatOneScanGives) {
  // A refused file leaves the pipe's writer with no reader.
  std::signal(SIGPIPE, SIG_IGN);
  std::string gpx = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<gpx>\r\n";
  for (int i = 0; i < 20000; ++i) {
    const std::string code = "GC" + std::to_string(i);
    gpx += "<wpt lat=\"47." + std::to_string(i) + "\" lon=\"8.25\"><name>" + code + "</name><desc>" +
           std::string(i % 251, 'd') + "</desc>\n<cache available=\"True\"><name>M\xC3\xBChle " + code +
           "</name><type>Traditional Cache</type><container>Small</container></cache></wpt>\r\n";
  }
  gpx += "</gpx>\r\n";
  ASSERT_GT(gpx.size(), std::size_t{4} << 20);
  const std::size_t late = gpx.rfind("<name>GC19990") + 6;
  const std::string faulty = gpx.substr(0, late) + "&bad;" + gpx.substr(late);
  for (const std::string* text : {&std::as_const(gpx), &faulty}) {
    const std::string expected = LinesOrMessage(*text);
    const std::string begins = text == &gpx ? "\"GC0\",\"M\xFC"
                                              "hle GC0\",\"\","
                                            : "GPX-Datei q.gpx ist fehlerhaft";
    ASSERT_EQ(expected.rfind(begins, 0), 0u) << expected.substr(0, 80);

    TTempDir dir;
    WriteBytes(dir.File("q.gpx"), *text);
    const int fd = ::open(dir.File("q.gpx").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(LinesOrMessage(fd), expected);
    ::close(fd);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
      for (std::size_t at = 0; at < text->size();) {
        const ssize_t n = ::write(ends[1], text->data() + at, std::min<std::size_t>(text->size() - at, 70000));
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      ::close(ends[1]);
    });
    EXPECT_EQ(LinesOrMessage(ends[0]), expected);
    ::close(ends[0]);
    writer.join();
  }
}

}  // namespace
}  // namespace tarvik
