/*
 * Serves a cache list on demand: the first ReadSome buffers input until GpxStartOf settles its
 * kind, then the bytes either pass through or go to the reader, which turns them into lines. Both
 * ways hand out pending_ first and read on only once handedOut_ reaches its end.
 */
#include "cli/CacheListSource.h"

#include <cstring>
#include <utility>

#include "formats/GpxStart.h"

namespace tarvik {

namespace {

// The pieces a GPX file is parsed in.
constexpr std::size_t kPieceSize = 1 << 20;

}  // namespace

TCacheListSource::TCacheListSource(std::unique_ptr<TByteSource> input, std::string name)
    : input_(std::move(input)), name_(std::move(name)) {}

TCacheListSource::~TCacheListSource() = default;

void TCacheListSource::Decide() {
  char head[4096];
  TGpxStart start = TGpxStart::Undecided;
  std::size_t lead = 0;
  while (start == TGpxStart::Undecided) {
    const std::size_t n = input_->ReadSome(head, sizeof head);
    if (n == 0) break;
    pending_.append(head, n);
    start = GpxStartOf(pending_, lead);
  }
  // Input that ends while still undecided, an empty one included, counts as a list.
  if (start != TGpxStart::Yes) {
    kind_ = TKind::List;
    return;
  }
  kind_ = TKind::Gpx;
  reader_ = std::make_unique<TGpxCacheReader>(name_);
  std::string lines;
  reader_->Feed(pending_, lines);
  pending_ = std::move(lines);
}

void TCacheListSource::Refill() {
  pending_.clear();
  handedOut_ = 0;
  // One piece may yield no lines; stopping there would make ReadSome return 0, the end of input,
  // too early.
  while (pending_.empty() && !ended_) {
    // Read straight into the reader's buffer.
    const std::size_t n = input_->ReadSome(reader_->Space(kPieceSize), kPieceSize);
    if (n == 0) {
      reader_->Finish(pending_);
      ended_ = true;
    } else {
      reader_->Filled(n, pending_);
    }
  }
}

std::size_t TCacheListSource::ReadSome(char* buffer, std::size_t size) {
  if (kind_ == TKind::Undecided) Decide();
  if (handedOut_ == pending_.size()) {
    if (kind_ == TKind::List) {
      if (!pending_.empty()) {
        pending_.clear();
        pending_.shrink_to_fit();
        // Without this reset the next call would find handedOut_ past the emptied buffer, and the
        // subtraction below would wrap.
        handedOut_ = 0;
      }
      return input_->ReadSome(buffer, size);
    }
    Refill();
    if (pending_.empty()) return 0;
  }
  const std::size_t n = std::min(size, pending_.size() - handedOut_);
  std::memcpy(buffer, pending_.data() + handedOut_, n);
  handedOut_ += n;
  return n;
}

}  // namespace tarvik
