#include "panes/CacheListFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/GpxStart.h"
#include "panes/ByteSource.h"
#include "panes/CacheListSource.h"
#include "panes/FileText.h"
#include "platform/Exceptions.h"

namespace tarvik {

namespace {

// The first read: enough to tell a GPX file in nearly every case.
constexpr std::size_t kHeadSize = 4096;
// The lines taken at a time from the GPX reader.
constexpr std::size_t kPieceSize = 1 << 20;
// The most threads a GPX file is scanned on.
constexpr int kMostScanners = 4;

// The head already read, then the rest of the descriptor.
class THeadThenDescriptor : public TByteSource {
 public:
  THeadThenDescriptor(std::string_view head, int fd, std::string_view name) : head_(head), rest_(fd, std::string(name)) {}
  std::size_t ReadSome(char* buffer, std::size_t size) override {
    if (head_.empty()) return rest_.ReadSome(buffer, size);
    const std::size_t n = std::min(size, head_.size());
    std::memcpy(buffer, head_.data(), n);
    head_.remove_prefix(n);
    return n;
  }
  bool MoreAtOnce() override { return !head_.empty() || rest_.MoreAtOnce(); }

 private:
  std::string_view head_;
  TDescriptorSource rest_;
};

// The lines of a GPX file, scanned in parts on the cores there are, as
// tarvik-convert scans it.
std::string CacheListFromGpxFile(int fd, std::string_view name, std::string_view head) {
  TCacheListSource source(std::make_unique<THeadThenDescriptor>(head, fd, name), std::string(name),
                          CoresAvailable(kMostScanners));
  std::string lines;
  std::vector<char> piece(kPieceSize);
  while (const std::size_t n = source.ReadSome(piece.data(), piece.size())) {
    lines.append(piece.data(), n);
    if (lines.size() > FileTextLimit) throw EInvalidOperation();
  }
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
