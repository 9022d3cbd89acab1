#include "panes/CacheListFile.h"

#include <unistd.h>

#include <vector>

#include "formats/GpxCacheReader.h"
#include "formats/GpxStart.h"
#include "panes/FileText.h"
#include "platform/Exceptions.h"

namespace tarvik {

namespace {

// The first read: enough to tell a GPX file in nearly every case.
constexpr std::size_t kHeadSize = 4096;
// The pieces a GPX file is parsed in.
constexpr std::size_t kPieceSize = 1 << 20;

std::string CacheListFromGpxFile(int fd, std::string_view name, std::string_view head) {
  TGpxCacheReader reader(name);
  std::string lines;
  reader.Feed(head, lines);
  std::vector<char> piece(kPieceSize);
  for (;;) {
    const std::size_t n = ReadInto(fd, piece.data(), piece.size(), name);
    if (n == 0) break;
    reader.Feed(std::string_view(piece.data(), n), lines);
    if (lines.size() > FileTextLimit) throw EInvalidOperation();
  }
  reader.Finish(lines);
  if (lines.size() > FileTextLimit) throw EInvalidOperation();
  return lines;
}

}  // namespace

std::string ReadCacheListFrom(int fd, std::string_view name) {
  std::string head;
  TGpxStart start = TGpxStart::Undecided;
  std::size_t lead = 0;
  while (start == TGpxStart::Undecided) {
    const std::size_t at = head.size();
    head.resize(at + kHeadSize);
    const std::size_t n = ReadInto(fd, head.data() + at, kHeadSize, name);
    head.resize(at + n);
    if (n == 0) break;
    start = GpxStartOf(head, lead);
  }
  if (start == TGpxStart::Yes) return CacheListFromGpxFile(fd, name, head);

  // Any other file, whole, as it is. A file that can go back is read again
  // from where it stood, in one read; a pipe goes on after the head.
  if (::lseek(fd, -static_cast<off_t>(head.size()), SEEK_CUR) >= 0) return ReadAllFrom(fd, name);
  const std::string rest = ReadAllFrom(fd, name);
  if (head.size() + rest.size() > FileTextLimit) throw EInvalidOperation();
  return head + rest;
}

void LoadCacheListFromFile(TTextPane& pane, const std::string& path) {
  TFileReader file(path);
  TPaneUpdate update(pane);
  pane.TakePaneText(ReadCacheListFrom(file.Handle(), file.Path()));
}

}  // namespace tarvik
