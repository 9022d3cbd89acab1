#include "inputs/GpxCacheReader.h"

#include <expat.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <new>

#include "inputs/GpxCacheLine.h"
#include "platform/Exceptions.h"
#include "platform/Windows1252.h"

namespace tarvik {

namespace {

// The part of an element or attribute name after its prefix.
std::string_view LocalName(const XML_Char* name) {
  std::string_view s(name);
  const std::size_t colon = s.rfind(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

// The value of the attribute whose local name is local, or nullptr.
const XML_Char* Attribute(const XML_Char** attributes, std::string_view local) {
  for (const XML_Char** a = attributes; *a; a += 2)
    if (LocalName(a[0]) == local) return a[1];
  return nullptr;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// An attribute's value compared with word in any case; false when absent.
bool AttributeIs(const XML_Char* value, std::string_view word) { return value && EqualsIgnoringAsciiCase(value, word); }

TGpxFault FaultOf(XML_Error error) {
  switch (error) {
    case XML_ERROR_NO_ELEMENTS:
    case XML_ERROR_UNCLOSED_TOKEN:
    case XML_ERROR_PARTIAL_CHAR:
    case XML_ERROR_UNCLOSED_CDATA_SECTION:
      return TGpxFault::EndsEarly;
    case XML_ERROR_TAG_MISMATCH:
      return TGpxFault::TagMismatch;
    case XML_ERROR_INVALID_TOKEN:
      return TGpxFault::InvalidCharacter;
    case XML_ERROR_UNDEFINED_ENTITY:
      return TGpxFault::UndefinedEntity;
    case XML_ERROR_BAD_CHAR_REF:
      return TGpxFault::BadCharacterReference;
    case XML_ERROR_DUPLICATE_ATTRIBUTE:
      return TGpxFault::DuplicateAttribute;
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
      return TGpxFault::TextAfterRoot;
    case XML_ERROR_XML_DECL:
    case XML_ERROR_MISPLACED_XML_PI:
      return TGpxFault::BadDeclaration;
    case XML_ERROR_UNKNOWN_ENCODING:
    case XML_ERROR_INCORRECT_ENCODING:
      return TGpxFault::UnknownEncoding;
    case XML_ERROR_NO_MEMORY:
      return TGpxFault::OutOfMemory;
    default:
      return TGpxFault::NotWellFormed;
  }
}

// windows-1252, which the parser does not know by itself: one byte, one
// character, by the tool's own table.
int XMLCALL UnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
  if (!EqualsIgnoringAsciiCase(name, "windows-1252") && !EqualsIgnoringAsciiCase(name, "cp1252"))
    return XML_STATUS_ERROR;
  for (int b = 0; b < 256; ++b) info->map[b] = static_cast<int>(Windows1252ToUnicode(static_cast<unsigned char>(b)));
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

// Whether the first bytes of a document are those of UTF-16 (a byte-order
// mark, or "<" as a 16-bit unit); at least two bytes are needed to tell.
bool LooksLikeUtf16(std::string_view head) {
  if (head.size() < 2) return false;
  const auto b0 = static_cast<unsigned char>(head[0]), b1 = static_cast<unsigned char>(head[1]);
  return (b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE) || (b0 == 0 && b1 == '<') || (b0 == '<' && b1 == 0);
}

// The fields a waypoint's texts go to while it is read.
enum TText : int {
  kCode,
  kTime,
  kDesc,
  kCmt,
  kSym,
  kWptType,  // the wpt's own
  kName,
  kOwner,
  kPlacedBy,
  kCacheType,
  kContainer,
  kDifficulty,
  kTerrain,  // its cache's
  kUserFound,
  kParent,  // GSAK's
  kTextCount
};

}  // namespace

class TGpxCacheReader::TImpl {
 public:
  explicit TImpl(std::string_view path) : path_(path), parser_(XML_ParserCreate(nullptr)) {
    if (!parser_) throw std::bad_alloc();
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &TImpl::Start, &TImpl::End);
    XML_SetCharacterDataHandler(parser_, &TImpl::Text);
    XML_SetStartDoctypeDeclHandler(parser_, &TImpl::Doctype);
    XML_SetUnknownEncodingHandler(parser_, &UnknownEncoding, nullptr);
    // Every other piece of markup (comments, instructions) only marks where
    // the parser stands.
    XML_SetDefaultHandlerExpand(parser_, &TImpl::Other);
  }
  ~TImpl() { XML_ParserFree(parser_); }

  void Parse(std::string_view piece, bool last, std::string& lines) {
    lines_ = &lines;
    // No byte goes to the parser before the encoding's kind is told: a first
    // byte alone would be filtered as if it were not UTF-16. The held byte
    // then goes first.
    std::string held;
    if (!decided_) {
      head_.append(piece);
      if (head_.size() < 2 && !last) {
        lines_ = nullptr;
        return;
      }
      utf16_ = LooksLikeUtf16(head_);
      decided_ = true;
      held = std::move(head_);
      piece = held;
    }
    // The parser takes an int length: long pieces go in slices.
    constexpr std::size_t kSlice = 1u << 24;
    if (piece.empty()) {
      if (XML_Parse(parser_, nullptr, 0, last) != XML_STATUS_OK) Fail();
      lines_ = nullptr;
      return;
    }
    do {
      const std::size_t n = std::min(piece.size(), kSlice);
      const bool final = last && n == piece.size();
      void* buffer = XML_GetBuffer(parser_, static_cast<int>(n));
      if (!buffer) throw std::bad_alloc();
      if (utf16_)
        std::memcpy(buffer, piece.data(), n);
      else
        CopyCountingLines(piece.data(), n, static_cast<char*>(buffer));
      fed_ += n;
      if (XML_ParseBuffer(parser_, static_cast<int>(n), final) != XML_STATUS_OK) Fail();
      piece.remove_prefix(n);
      CheckHeld();
    } while (!piece.empty());
    lines_ = nullptr;
  }

  std::size_t LineCount() const { return lineCount_; }

 private:
  // Copies n bytes to to with each control character that XML does not
  // allow made a blank, counting line breaks as the parser counts them: a
  // CR LF, a lone CR or a lone LF.
  void CopyCountingLines(const char* from, std::size_t n, char* to) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // 16 bytes at a time: most blocks hold no control at all; the others
    // have their line breaks counted and their other controls made blanks
    // by masks. Measured on a 300 MB pocket query, one core, side by side
    // (bench/gpx_reader_rate.sh): the byte loop alone read at 0.74 to 0.76
    // times xmlwf's rate, this at 0.87 to 0.90; the reader must reach 0.8.
    // A whole run (bench/speed_paths.sh sse2-gpx-control-filter: 100,000
    // caches, 295 MB, medians of 3 sessions of 10 runs): tarvik-convert
    // 2670 ms against 3273 ms with the byte loop alone (1.23x).
    const __m128i top = _mm_set1_epi8(0x1F), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'),
                  tab = _mm_set1_epi8('\t'), blank = _mm_set1_epi8(' ');
    for (; i + 16 <= n; i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, top), v);  // the bytes up to 0x1F
      if (_mm_movemask_epi8(control) == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
        afterCr_ = false;
        continue;
      }
      const __m128i isLf = _mm_cmpeq_epi8(v, lf), isCr = _mm_cmpeq_epi8(v, cr);
      const __m128i other = _mm_andnot_si128(_mm_or_si128(_mm_or_si128(isLf, isCr), _mm_cmpeq_epi8(v, tab)), control);
      v = _mm_or_si128(_mm_andnot_si128(other, v), _mm_and_si128(other, blank));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
      const unsigned lfs = static_cast<unsigned>(_mm_movemask_epi8(isLf));
      const unsigned crs = static_cast<unsigned>(_mm_movemask_epi8(isCr));
      // A CR counts, and an LF unless a CR is just before it.
      breaks_ += __builtin_popcount(crs) + __builtin_popcount(lfs & ~((crs << 1) | (afterCr_ ? 1u : 0u)));
      afterCr_ = (crs >> 15) != 0;
    }
#endif
    for (; i < n; ++i) {
      char c = from[i];
      if (static_cast<unsigned char>(c) < 0x20) {
        if (c == '\n') {
          if (!afterCr_) ++breaks_;
        } else if (c == '\r') {
          ++breaks_;
        } else if (c != '\t') {
          c = ' ';
        }
        afterCr_ = c == '\r';
      } else {
        afterCr_ = false;
      }
      to[i] = c;
    }
    if (n > 0) atLineStart_ = from[n - 1] == '\n' || from[n - 1] == '\r';
  }

  // Where the last thing the parser told of began: it holds the bytes after
  // it that it has not finished.
  void Mark() {
    const XML_Index at = XML_GetCurrentByteIndex(parser_);
    if (at >= 0) mark_ = static_cast<std::size_t>(at);
  }

  // Refuses markup longer than kMarkupLimit, which the parser would
  // otherwise hold growing without bound.
  void CheckHeld() {
    if (fed_ - mark_ > kMarkupLimit) {
      lines_ = nullptr;
      throw EGpxError(path_, static_cast<long>(XML_GetCurrentLineNumber(parser_)), TGpxFault::MarkupTooLong);
    }
  }

  [[noreturn]] void Fail() {
    lines_ = nullptr;
    if (stopped_) throw EGpxError(path_, stoppedLine_, stoppedFault_);
    // After the root has closed anything but comments is text after it,
    // however the parser met it (a token cut at a piece's end, or whole).
    const TGpxFault fault = rootClosed_ ? TGpxFault::TextAfterRoot : FaultOf(XML_GetErrorCode(parser_));
    // A file that ends early is reported at its last line, where it ends
    // (the parser names the start of the unfinished part); a final line
    // break opens no line of its own.
    const long line = fault == TGpxFault::EndsEarly && !utf16_ ? breaks_ + (atLineStart_ && breaks_ > 0 ? 0 : 1)
                                                               : static_cast<long>(XML_GetCurrentLineNumber(parser_));
    throw EGpxError(path_, line, fault);
  }

  void Stop(TGpxFault fault) {
    stopped_ = true;
    stoppedFault_ = fault;
    stoppedLine_ = static_cast<long>(XML_GetCurrentLineNumber(parser_));
    XML_StopParser(parser_, XML_FALSE);
  }

  // Starts catching the text of the element now at depth_ into field.
  void Capture(TText field) {
    texts_[field].clear();
    targetCut_ = false;
    target_ = &texts_[field];
    targetDepth_ = depth_;
  }

  static void XMLCALL Start(void* self, const XML_Char* name, const XML_Char** attributes) {
    static_cast<TImpl*>(self)->Mark();
    static_cast<TImpl*>(self)->OnStart(LocalName(name), attributes);
  }
  static void XMLCALL End(void* self, const XML_Char*) {
    static_cast<TImpl*>(self)->Mark();
    static_cast<TImpl*>(self)->OnEnd();
  }
  static void XMLCALL Other(void* self, const XML_Char*, int) { static_cast<TImpl*>(self)->Mark(); }
  static void XMLCALL Text(void* self, const XML_Char* s, int length) {
    auto* impl = static_cast<TImpl*>(self);
    impl->Mark();
    if (!impl->target_) return;
    std::string& field = *impl->target_;
    if (impl->targetCut_) return;
    const std::string_view text(s, static_cast<std::size_t>(length));
    const std::size_t n = Utf8CutLength(text, kFieldLimit - field.size());
    field.append(text.substr(0, n));
    impl->targetCut_ = n < text.size();  // the rest of the text is dropped
  }
  static void XMLCALL Doctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<TImpl*>(self)->Stop(TGpxFault::DtdRefused);
  }

  void OnStart(std::string_view local, const XML_Char** attributes) {
    ++depth_;
    if (depth_ == 1) {
      if (local != "gpx") Stop(TGpxFault::NotGpx);
      return;
    }
    if (wptDepth_ == 0) {
      if (local == "wpt") StartWaypoint(attributes);
      return;
    }
    if (depth_ == wptDepth_ + 1) {
      if (local == "name")
        Capture(kCode);
      else if (local == "time")
        Capture(kTime);
      else if (local == "desc")
        Capture(kDesc);
      else if (local == "cmt")
        Capture(kCmt);
      else if (local == "sym")
        Capture(kSym);
      else if (local == "type")
        Capture(kWptType);
    }
    if (cacheDepth_ == 0 && gsakDepth_ == 0) {
      if (local == "cache" && !isCache_) {
        isCache_ = true;
        cacheDepth_ = depth_;
        const XML_Char* available = Attribute(attributes, "available");
        hasAvailable_ = available != nullptr;
        available_ = AttributeIs(available, "true");
        archived_ = AttributeIs(Attribute(attributes, "archived"), "true");
      } else if (local == "wptExtension") {
        gsakDepth_ = depth_;
      }
    } else if (cacheDepth_ != 0 && depth_ == cacheDepth_ + 1) {
      if (local == "name")
        Capture(kName);
      else if (local == "owner")
        Capture(kOwner);
      else if (local == "placed_by")
        Capture(kPlacedBy);
      else if (local == "type")
        Capture(kCacheType);
      else if (local == "container")
        Capture(kContainer);
      else if (local == "difficulty")
        Capture(kDifficulty);
      else if (local == "terrain")
        Capture(kTerrain);
    } else if (gsakDepth_ != 0 && depth_ == gsakDepth_ + 1) {
      if (local == "UserFound")
        Capture(kUserFound);
      else if (local == "Parent")
        Capture(kParent);
    }
  }

  void StartWaypoint(const XML_Char** attributes) {
    wptDepth_ = depth_;
    isCache_ = false;
    for (std::string& text : texts_) text.clear();
    const auto held = [](const XML_Char* value) {
      const std::string_view v = value ? value : "";
      return std::string(v.substr(0, Utf8CutLength(v, kFieldLimit)));
    };
    lat_ = held(Attribute(attributes, "lat"));
    lon_ = held(Attribute(attributes, "lon"));
  }

  void OnEnd() {
    if (depth_ == targetDepth_) target_ = nullptr, targetDepth_ = 0;
    if (depth_ == cacheDepth_) cacheDepth_ = 0;
    if (depth_ == gsakDepth_) gsakDepth_ = 0;
    if (depth_ == wptDepth_) {
      if (isCache_)
        AppendCache();
      else
        AppendWaypoint();
      wptDepth_ = 0;
    }
    if (--depth_ == 0) rootClosed_ = true;
  }

  std::string_view Date() const {
    const std::string_view time = texts_[kTime];
    return time.substr(0, time.find('T'));
  }

  void AppendCache() {
    const bool found = EqualsIgnoringAsciiCase(texts_[kSym], "Geocache Found") || !texts_[kUserFound].empty();
    const std::string_view status = archived_                      ? kArchivedStatus
                                    : hasAvailable_ && !available_ ? kDisabledStatus
                                                                   : kAvailableStatus;
    const std::string_view owner = texts_[kOwner].empty() ? texts_[kPlacedBy] : texts_[kOwner];
    const TGpxLineFields fields = {texts_[kCode],
                                   texts_[kName],
                                   owner,
                                   Date(),
                                   available_ ? "Y" : "N",
                                   lat_,
                                   lon_,
                                   texts_[kCacheType],
                                   texts_[kContainer],
                                   texts_[kCode],
                                   kCacheKind,
                                   status,
                                   found ? kFoundMark : "",
                                   texts_[kDifficulty],
                                   texts_[kTerrain],
                                   ""};
    AppendGpxLine(*lines_, fields);
    ++lineCount_;
  }

  void AppendWaypoint() {
    const std::string_view code = texts_[kCode], wptType = texts_[kWptType];
    const std::size_t bar = wptType.find('|');
    std::string_view type = bar != std::string_view::npos ? wptType.substr(bar + 1)
                            : !texts_[kSym].empty()       ? std::string_view(texts_[kSym])
                                                          : wptType;
    if (type.empty()) type = kWaypointKind;
    std::string parent = texts_[kParent];
    if (parent.empty() && wptType.substr(0, bar) == "Waypoint" && bar != std::string_view::npos) {
      // The code after its first two characters (UTF-8 here).
      std::size_t at = 0;
      for (int chars = 0; chars < 2 && at < code.size(); ++chars) do
          ++at;
        while (at < code.size() && (static_cast<unsigned char>(code[at]) & 0xC0) == 0x80);
      if (at < code.size()) parent = "GC" + std::string(code.substr(at));
    }
    const std::string_view name = !texts_[kDesc].empty() ? texts_[kDesc] : code;
    const TGpxLineFields fields = {code, name,          "", Date(), "Y", lat_, lon_,  type, "",
                                   code, kWaypointKind, "", "",     "",  "",   parent};
    AppendGpxLine(*lines_, fields);
    ++lineCount_;
  }

  std::string path_;
  XML_Parser parser_;
  std::string* lines_ = nullptr;
  std::size_t lineCount_ = 0;
  bool stopped_ = false;
  TGpxFault stoppedFault_ = TGpxFault::NotWellFormed;
  long stoppedLine_ = 0;
  std::size_t fed_ = 0;   // bytes given to the parser
  std::size_t mark_ = 0;  // where the last thing it told of began
  std::string head_;      // a first byte, until the encoding's kind is told
  bool decided_ = false;
  bool utf16_ = false;  // bytes go to the parser untouched, lines counted by it
  long breaks_ = 0;     // line breaks in the bytes so far
  bool afterCr_ = false;
  bool atLineStart_ = false;  // the last byte so far was a line break

  int depth_ = 0;  // of the element open now; the root is 1
  bool rootClosed_ = false;
  int wptDepth_ = 0;               // of the waypoint open now, 0 outside one
  int cacheDepth_ = 0;             // of its cache element open now, 0 outside it
  int gsakDepth_ = 0;              // of its GSAK extension open now, 0 outside it
  std::string* target_ = nullptr;  // the field the text goes to, if any
  bool targetCut_ = false;         // its text has been cut
  int targetDepth_ = 0;

  bool isCache_ = false;
  bool hasAvailable_ = false;
  bool available_ = false;
  bool archived_ = false;
  std::string lat_, lon_;
  std::string texts_[kTextCount];
};

TGpxCacheReader::TGpxCacheReader(std::string_view path) : impl_(std::make_unique<TImpl>(path)) {}
TGpxCacheReader::~TGpxCacheReader() = default;

void TGpxCacheReader::Feed(std::string_view piece, std::string& lines) { impl_->Parse(piece, false, lines); }
void TGpxCacheReader::Finish(std::string& lines) { impl_->Parse({}, true, lines); }
std::size_t TGpxCacheReader::LineCount() const { return impl_->LineCount(); }

}  // namespace tarvik
