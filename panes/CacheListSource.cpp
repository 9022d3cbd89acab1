#include "panes/CacheListSource.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "formats/GpxStart.h"

namespace tarvik {

namespace {

// The pieces a GPX file is parsed in.
constexpr std::size_t kPieceSize = 1 << 20;
// The bytes a part aims at, and the most a part without a cut may hold.
constexpr std::size_t kPartSize = 1 << 20;
constexpr std::size_t kLongestPart = 16 * kPartSize;
// The lines handed out at once when the input comes as fast as it is read.
constexpr std::size_t kLinesAtOnce = 1 << 18;
// The bytes read at a time while looking for the first cut.
constexpr std::size_t kFirstCutStep = 1 << 16;

bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

// Whether p (before e) begins a start tag named wpt, with a prefix or
// without: "<wpt" or "<prefix:wpt", then a blank, ">" or "/". A guess only:
// a cut anywhere is read right.
bool IsWaypointTag(const char* p, const char* e) {
  const char* q = p + 1;
  while (q < e && IsNameByte(*q) && q - p < 32) ++q;
  if (q < e && *q == ':' && q > p + 1) ++q;
  else q = p + 1;
  if (e - q < 4 || q[0] != 'w' || q[1] != 'p' || q[2] != 't') return false;
  return q[3] == ' ' || q[3] == '\t' || q[3] == '\r' || q[3] == '\n' || q[3] == '>' || q[3] == '/';
}

// The last waypoint tag in [from, e), or e.
const char* LastWaypointTag(const char* from, const char* e) {
  for (const char* end = e; end > from;) {
    const void* lt = ::memrchr(from, '<', static_cast<std::size_t>(end - from));
    if (!lt) break;
    const char* p = static_cast<const char*>(lt);
    if (IsWaypointTag(p, e)) return p;
    end = p;
  }
  return e;
}

// The first waypoint tag in [b, e), or e.
const char* FirstWaypointTag(const char* b, const char* e) {
  for (const char* p = b; p < e; ++p) {
    p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(e - p)));
    if (!p) break;
    if (IsWaypointTag(p, e)) return p;
  }
  return e;
}

// Where a part that holds bytes [b, b + size) ends: one that began at a cut
// at the last one after its start, one that began where the reader stands
// at the first; b + size when there is none.
const char* Cut(const char* b, std::size_t size, bool atCut) {
  return atCut ? LastWaypointTag(b + 1, b + size) : FirstWaypointTag(b, b + size);
}

}  // namespace

int CoresAvailable(int most) {
  cpu_set_t cores;
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  const int n = CPU_COUNT(&cores);
  return n < 1 ? 1 : n < most ? n : most;
}

TCacheListSource::TCacheListSource(std::unique_ptr<TByteSource> input, std::string name, int scanners)
    : input_(std::move(input)), name_(std::move(name)), scanners_(scanners) {}

TCacheListSource::~TCacheListSource() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void TCacheListSource::Scanner() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !unscanned_.empty(); });
    if (stopping_) return;
    TPart& part = *unscanned_.front();
    unscanned_.pop_front();
    lock.unlock();
    try {
      part.scan.emplace(std::move(part.buffers), part.size, part.root, name_);
    } catch (...) {  // exhausted memory
      part.failure = std::current_exception();
    }
    lock.lock();
    part.done = true;
    changed_.notify_all();
  }
}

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

std::unique_ptr<TCacheListSource::TPart> TCacheListSource::NewPart() {
  auto part = std::make_unique<TPart>();
  if (!spare_.empty()) {
    part->buffers = std::move(spare_.back());
    spare_.pop_back();
  }
  return part;
}

void TCacheListSource::QueuePart(std::unique_ptr<TPart> part) {
  if (threads_.empty())
    for (int i = 0; i < scanners_; ++i) threads_.emplace_back(&TCacheListSource::Scanner, this);
  std::lock_guard<std::mutex> lock(mutex_);
  unscanned_.push_back(part.get());
  parts_.push_back(std::move(part));
  changed_.notify_all();
}

void TCacheListSource::StartPart() {
  std::unique_ptr<TPart> part = NewPart();
  std::vector<char>& bytes = part->buffers.bytes;
  // Room for the usual part from the start, so that it seldom moves.
  bytes.reserve(kPartSize + (kPartSize >> 2));
  std::size_t size = carry_.size();
  if (bytes.size() < size) bytes.resize(size);
  std::copy(carry_.begin(), carry_.end(), bytes.begin());
  carry_.clear();
  const bool atCut = carryAtCut_;
  // The bytes carried over, then as many more as a part aims at, and more
  // again while no cut has come, up to a limit; or what has come when the
  // input has no more at once (a pipe written slowly: its lines go on).
  readShort_ = false;
  const std::size_t step = atCut ? kPartSize : kFirstCutStep;
  for (std::size_t goal = size + step; !inputEnded_;) {
    if (bytes.size() < goal) bytes.resize(goal);
    const std::size_t n = input_->ReadSome(bytes.data() + size, goal - size);
    size += n;
    if (n == 0) {
      inputEnded_ = true;
    } else if (size < goal) {
      if (input_->MoreAtOnce()) continue;
      readShort_ = true;
    } else if (Cut(bytes.data(), size, atCut) == bytes.data() + size && size < kLongestPart) {
      goal += step;
      continue;
    }
    break;
  }
  const char* const b = bytes.data();
  const char* const end = b + size;
  const char* const cut = Cut(b, size, atCut);
  // Scanned on the guess only from one cut to the next: elsewhere the guess
  // would not hold, and the part is read as it comes.
  const std::string root(reader_->RootName());
  if (atCut && cut != end) part->root = root;
  std::vector<std::unique_ptr<TPart>> rest;
  if (readShort_ && cut != end) {
    // After a short read (a pipe with nothing more yet) nothing waits for
    // more input, so that the lines of what came go on: the bytes after the
    // cut are parts of their own, up to the last cut and after it.
    const char* const last = LastWaypointTag(cut + 1, end);
    for (const char* from = cut; from != end;) {
      const char* const to = from == cut ? last : end;
      rest.push_back(NewPart());
      rest.back()->buffers.bytes.assign(from, to);
      rest.back()->size = static_cast<std::size_t>(to - from);
      if (to != end) rest.back()->root = root;
      from = to;
    }
    carryAtCut_ = false;
  } else {
    carry_.assign(cut, end);
    carryAtCut_ = cut != end;
  }
  part->size = static_cast<std::size_t>(cut - b);
  QueuePart(std::move(part));
  for (std::unique_ptr<TPart>& p : rest) QueuePart(std::move(p));
}

void TCacheListSource::Refill() {
  pending_.clear();
  handedOut_ = 0;
  // Parts once the root is known; from then on every byte goes through them.
  inParts_ = inParts_ || (scanners_ > 1 && !reader_->RootName().empty());
  // Lines of several parts at once, as a chunk of a list would hold them,
  // unless the input comes slowly (a pipe): then each part's as it comes.
  while (inParts_ && !ended_ && (pending_.empty() || (pending_.size() < kLinesAtOnce && !readShort_))) {
    // As many parts as scanners and one more, but none while one is there
    // when the input comes slowly.
    while ((!inputEnded_ || !carry_.empty()) && parts_.size() < static_cast<std::size_t>(scanners_) + 1 &&
           !(readShort_ && !parts_.empty()))
      StartPart();
    if (parts_.empty()) {
      reader_->Finish(pending_);
      ended_ = true;
      return;
    }
    std::unique_ptr<TPart> part = std::move(parts_.front());
    parts_.pop_front();
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return part->done; });
    }
    if (part->failure) std::rethrow_exception(part->failure);
    spare_.push_back(reader_->TakePart(std::move(*part->scan), pending_));
  }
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
