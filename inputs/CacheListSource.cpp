/*
 * Turns an input into a stream of cache list bytes that the caller pulls through ReadSome. The
 * first call settles the kind, which costs some bytes of the input; these stay in pending_, as
 * they are for a list or already parsed for a GPX file. Later calls empty pending_ first, then
 * read a list straight from the input or parse on until new lines appear.
 */
#include "inputs/CacheListSource.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "inputs/GpxCacheReader.h"
#include "inputs/ZipMembers.h"
#include "platform/Exceptions.h"

namespace tarvik {

TInputKind ReadInputHead(TByteSource& input, std::string& head, std::string_view name) {
  char piece[4096];
  TInputScan scan;
  TInputKind kind = InputKindOf(head, false, scan);
  while (kind == TInputKind::Undecided) {
    const std::size_t n = input.ReadSome(piece, sizeof piece);
    head.append(piece, n);
    // A read of 0 bytes is the end of the input; InputKindOf is told so and must then settle, or
    // the loop would not end.
    kind = InputKindOf(head, n == 0, scan);
  }
  if (kind == TInputKind::Utf16Text) throw EWideTextError(name, EWideTextError::TWidth::Utf16);
  if (kind == TInputKind::Utf32) throw EWideTextError(name, EWideTextError::TWidth::Utf32);
  return kind;
}

TCacheListSource::TCacheListSource(std::unique_ptr<TByteSource> input, std::string name)
    : input_(std::move(input)), name_(std::move(name)) {}

TCacheListSource::~TCacheListSource() = default;

void TCacheListSource::Decide() {
  const TInputKind kind = ReadInputHead(*input_, pending_, name_);
  if (kind == TInputKind::Zip) {
    kind_ = TKind::Zip;
    zip_ = std::move(pending_);
    pending_.clear();
    std::vector<char> piece(kSourcePieceSize);
    while (const std::size_t n = input_->ReadSome(piece.data(), piece.size())) {
      // Tested before the append, so a zip of exactly kMostZipBytes still passes.
      if (zip_.size() + n > kMostZipBytes) throw EZipError(name_, TZipFault::TooLarge);
      zip_.append(piece.data(), n);
    }
    members_ = std::make_unique<TZipMembers>(zip_, name_);
    return;
  }
  if (kind != TInputKind::Gpx) {
    kind_ = TKind::List;
    return;
  }
  kind_ = TKind::Gpx;
  reader_ = std::make_unique<TGpxCacheReader>(name_);
  std::string lines;
  // The lines go to a string of their own because pending_ holds the bytes being parsed.
  reader_->Feed(pending_, lines);
  pending_ = std::move(lines);
}

void TCacheListSource::EndOfReader(TGpxCacheReader& reader) {
  reader.Finish(pending_);
  lines_ += reader.LineCount();
}

void TCacheListSource::Refill() {
  pending_.clear();
  handedOut_ = 0;
  piece_.resize(kSourcePieceSize);
  if (kind_ == TKind::Zip) return RefillFromZip();
  // One piece may complete no waypoint, and handing out 0 bytes would mean the end, so it reads
  // on.
  while (pending_.empty() && !ended_) {
    const std::size_t n = input_->ReadSome(piece_.data(), piece_.size());
    if (n == 0) {
      EndOfReader(*reader_);
      ended_ = true;
    } else {
      reader_->Feed(std::string_view(piece_.data(), n), pending_);
    }
  }
}

void TCacheListSource::RefillFromZip() {
  while (pending_.empty() && !ended_) {
    if (!reader_) {
      if (member_ == members_->Names().size()) {
        ended_ = true;
        break;
      }
      members_->Open(member_);
      reader_ = std::make_unique<TGpxCacheReader>(name_ + ":" + members_->Names()[member_]);
      ++member_;
    }
    const std::size_t n = members_->Read(piece_.data(), piece_.size());
    if (n == 0) {
      EndOfReader(*reader_);
      // Each member is a document of its own and needs a fresh parser; the empty reader_ makes the
      // next turn open the next member.
      reader_.reset();
    } else {
      reader_->Feed(std::string_view(piece_.data(), n), pending_);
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
    if (ended_) {
      if (lines_ == 0) throw ENoCacheLines(name_);
      return 0;
    }
    Refill();
    if (pending_.empty()) {
      // Only here is lines_ final: Refill leaves pending_ empty only once ended_ is set.
      if (lines_ == 0) throw ENoCacheLines(name_);
      return 0;
    }
  }
  // With 300 bytes pending and a size of 128, three calls give 128, 128 and 44.
  const std::size_t n = std::min(size, pending_.size() - handedOut_);
  std::memcpy(buffer, pending_.data() + handedOut_, n);
  handedOut_ += n;
  return n;
}

}  // namespace tarvik
