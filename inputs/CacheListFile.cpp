#include "inputs/CacheListFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "convert/SplitCacheLine.h"
#include "files/ByteSource.h"
#include "files/FileText.h"
#include "inputs/CacheListSource.h"
#include "inputs/ZipMembers.h"
#include "panes/MemoryPane.h"
#include "platform/Exceptions.h"

namespace tarvik {

namespace {

// The field that names a cache in every list line: the waypoint code.
constexpr int kCodeField = 9;

// The head already read, then the rest of the descriptor.
class THeadThenDescriptor : public TByteSource {
 public:
  THeadThenDescriptor(std::string_view head, int fd, std::string_view name)
      : head_(head), rest_(fd, std::string(name)) {}
  std::size_t ReadSome(char* buffer, std::size_t size) override {
    if (head_.empty()) return rest_.ReadSome(buffer, size);
    const std::size_t n = std::min(size, head_.size());
    std::memcpy(buffer, head_.data(), n);
    head_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view head_;
  TDescriptorSource rest_;
};

// The lines of a GPX file or zip, as tarvik-convert reads them.
std::string CacheListFromGpxFile(int fd, std::string_view name, std::string_view head) {
  TCacheListSource source(std::make_unique<THeadThenDescriptor>(head, fd, name), std::string(name));
  std::string lines;
  std::vector<char> piece(kSourcePieceSize);
  while (const std::size_t n = source.ReadSome(piece.data(), piece.size())) {
    lines.append(piece.data(), n);
    if (lines.size() > FileTextLimit) throw EInvalidOperation();
  }
  return lines;
}

}  // namespace

std::string ReadCacheListFrom(int fd, std::string_view name) {
  std::string head;
  TDescriptorSource source(fd, std::string(name));
  const TInputKind kind = ReadInputHead(source, head, name);
  if (kind == TInputKind::Gpx || kind == TInputKind::Zip) return CacheListFromGpxFile(fd, name, head);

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
  pane.SetPaneText(ReadCacheListFrom(file.Handle(), file.Path()));
}

std::string JoinCacheLists(const std::vector<std::string>& texts) {
  std::vector<TMemoryPane> lists(texts.size());
  // The last list and line that holds each code.
  std::unordered_map<std::string, std::pair<std::size_t, int>> last;
  TFieldList fields;
  for (std::size_t l = 0; l < texts.size(); ++l) {
    lists[l].TakePaneText(std::string(texts[l]));
    for (int i = 0; i < lists[l].LineCount(); ++i) {
      const std::string line = lists[l].LineAt(i);
      SplitCacheLine(line, fields);
      if (fields.Has(kCodeField)) last[std::string(fields.Unchecked(kCodeField))] = {l, i};
    }
  }
  std::string joined;
  for (std::size_t l = 0; l < lists.size(); ++l) {
    for (int i = 0; i < lists[l].LineCount(); ++i) {
      const std::string line = lists[l].LineAt(i);
      SplitCacheLine(line, fields);
      if (fields.Has(kCodeField)) {
        const auto& at = last[std::string(fields.Unchecked(kCodeField))];
        if (at.first != l || at.second != i) continue;
      }
      joined.append(line);
      joined.append("\r\n");
      if (joined.size() > FileTextLimit) throw EInvalidOperation();
    }
  }
  return joined;
}

void LoadCacheListFromFiles(TTextPane& pane, const std::vector<std::string>& paths) {
  if (paths.size() == 1) return LoadCacheListFromFile(pane, paths.front());
  std::vector<std::string> texts;
  for (const std::string& path : paths) {
    TFileReader file(path);
    texts.push_back(ReadCacheListFrom(file.Handle(), file.Path()));
  }
  std::string joined = JoinCacheLists(texts);
  TPaneUpdate update(pane);
  pane.SetPaneText(joined);
}

}  // namespace tarvik
