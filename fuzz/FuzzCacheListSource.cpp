// Fuzz target: what an input is (InputKindOf) and the cache list it gives
// (TCacheListSource), however its bytes arrive.
//
// Input: byte 0 holds how many piece sizes follow (bits 0-3) and how much the
// reader of the source asks for at a time (bits 4-7: 1 to 15 bytes, or 64 KiB
// for 0); then the piece sizes, one byte each (1 to 256); the rest is the
// file.
//
// Properties:
//  - InputKindOf of a head that grows by the piece sizes, with its scan
//    state, gives at every step what the whole-head form gives for the same
//    head, and with end set never Undecided; a head that is decided before
//    the end is decided as the whole file is, so the read sizes never change
//    what a file is taken for;
//  - TCacheListSource over a source that hands out the file in those pieces,
//    read in small pieces, gives what it gives over the file handed out
//    whole (each read as large as asked): the same bytes, or the same
//    exception (its class and message, and the line and fault of an
//    EGpxError, the fault of an EZipError; ENoCacheLines, EWideTextError),
//    the bytes before it one a beginning of the other;
//  - it passes a list through byte for byte, gives a GPX file's lines as
//    CacheListFromGpx of the whole text does (ENoCacheLines where that gives
//    none), takes a zip as GPX, and refuses UTF-16 text and UTF-32; IsGpx
//    says which it took.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "inputs/CacheListSource.h"
#include "inputs/GpxCacheReader.h"
#include "inputs/InputKind.h"
#include "platform/Exceptions.h"
#include "tests/support/GpxLines.h"
#include "tests/support/StringStreams.h"

namespace tarvik::fuzz {
namespace {

using testing_support::CacheListFromGpx;
using testing_support::TPiecesSource;

// What a reading gave: its bytes, and the exception that ended it.
struct TReading {
  std::string bytes;
  bool raised = false;
  std::string what;  // the class and message, and the details
  bool gpx = false;
};

std::string Describe(const Exception& e) {
  std::string s = typeid(e).name();
  s += ": " + e.Message();
  if (const auto* g = dynamic_cast<const EGpxError*>(&e))
    s += " (line " + std::to_string(g->Line()) + ", fault " + std::to_string(static_cast<int>(g->Fault())) + ")";
  if (const auto* z = dynamic_cast<const EZipError*>(&e))
    s += " (fault " + std::to_string(static_cast<int>(z->Fault())) + ")";
  return s;
}

TReading Read(std::string_view file, std::vector<std::size_t> pieces, std::size_t ask) {
  TReading r;
  TCacheListSource source(std::make_unique<TPiecesSource>(std::string(file), pieces, TPiecesSource::TAfterLast::Cycle),
                          "f.gpx");
  std::vector<char> buffer(ask);
  try {
    while (const std::size_t n = source.ReadSome(buffer.data(), ask)) {
      FUZZ_CHECK(n <= ask, std::to_string(n) + " bytes for " + std::to_string(ask) + " asked");
      r.bytes.append(buffer.data(), n);
    }
  } catch (const Exception& e) {
    r.raised = true;
    r.what = Describe(e);
  }
  r.gpx = source.IsGpx();
  return r;
}

std::string Show(const TReading& r) {
  return std::to_string(r.bytes.size()) + " bytes [" + Printable(r.bytes.substr(0, 300)) + "]" +
         (r.raised ? ", raised " + Printable(r.what) : "") + (r.gpx ? ", GPX" : ", a list");
}

bool OneBeginsTheOther(const std::string& a, const std::string& b) {
  return a.size() <= b.size() ? b.compare(0, a.size(), a) == 0 : a.compare(0, b.size(), b) == 0;
}

const char* Name(TInputKind k) {
  static const char* const kNames[] = {"Undecided", "List", "Gpx", "Zip", "Utf16Text", "Utf32"};
  return kNames[static_cast<int>(k)];
}

}  // namespace

void FuzzOne(TFuzzInput& in) {
  const std::uint8_t head = in.Byte();
  std::vector<std::size_t> pieces;
  for (int i = 0; i < (head & 0x0F); ++i) pieces.push_back(1 + std::size_t{in.Byte()});
  if (pieces.empty()) pieces.push_back(1);
  const std::size_t ask = (head >> 4) == 0 ? std::size_t{1} << 16 : (head >> 4);
  const std::string_view file = in.Rest();

  // The kind, head by head.
  const TInputKind whole = InputKindOf(file, true);
  FUZZ_CHECK(whole != TInputKind::Undecided, Printable(file));
  TInputScan scan;
  std::size_t at = 0;
  for (std::size_t step = 0;; ++step) {
    const std::string_view part = file.substr(0, at);
    const TInputKind growing = InputKindOf(part, false, scan);
    const TInputKind once = InputKindOf(part, false);
    FUZZ_CHECK(growing == once, "head [" + Printable(part) + "]: growing " + Name(growing) + ", whole " + Name(once));
    if (growing != TInputKind::Undecided) {
      FUZZ_CHECK(growing == whole, "head [" + Printable(part) + "] decided " + Name(growing) + ", the file is " +
                                       Name(whole) + ": [" + Printable(file) + "]");
      break;
    }
    if (at == file.size()) {
      const TInputKind ended = InputKindOf(part, true, scan);
      FUZZ_CHECK(ended == whole, "the whole file, growing: " + std::string(Name(ended)) + ", whole " + Name(whole));
      break;
    }
    at = std::min(file.size(), at + pieces[step % pieces.size()]);
  }

  // The cache list, in pieces and whole.
  const TReading fine = Read(file, pieces, ask);
  const TReading large = Read(file, {}, std::size_t{1} << 16);
  const auto context = [&] {
    return "in pieces " + Show(fine) + "\n  whole " + Show(large) + "\n  of [" + Printable(file.substr(0, 300)) + "]";
  };
  FUZZ_CHECK(fine.raised == large.raised && fine.what == large.what && fine.gpx == large.gpx, context());
  if (!fine.raised) FUZZ_CHECK(fine.bytes == large.bytes, context());
  FUZZ_CHECK(OneBeginsTheOther(fine.bytes, large.bytes), context());

  switch (whole) {
    case TInputKind::List:
      FUZZ_CHECK(!large.raised && !large.gpx && large.bytes == file, context());
      break;
    case TInputKind::Gpx: {
      FUZZ_CHECK(large.gpx, context());
      std::string lines;
      std::string what;
      try {
        lines = CacheListFromGpx(file, "f.gpx");
        if (lines.empty()) throw ENoCacheLines("f.gpx");
      } catch (const Exception& e) {
        what = Describe(e);
      }
      FUZZ_CHECK(large.what == what && (large.raised || large.bytes == lines),
                 context() + "\n  CacheListFromGpx [" + Printable(lines.substr(0, 300)) + "] " + Printable(what));
      break;
    }
    case TInputKind::Zip:
      FUZZ_CHECK(large.gpx, context());
      break;
    default:
      FUZZ_CHECK(large.raised, context());
      break;
  }
}

}  // namespace tarvik::fuzz
