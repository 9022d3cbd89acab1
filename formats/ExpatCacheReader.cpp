#include "formats/ExpatCacheReader.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "formats/GpxCacheLine.h"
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

TGpxFault FaultOf(XML_Error error) {
  switch (error) {
    case XML_ERROR_NO_ELEMENTS:
    case XML_ERROR_UNCLOSED_TOKEN:
    case XML_ERROR_PARTIAL_CHAR:
    case XML_ERROR_UNCLOSED_CDATA_SECTION:
      return TGpxFault::EndsEarly;
    case XML_ERROR_TAG_MISMATCH: return TGpxFault::TagMismatch;
    case XML_ERROR_INVALID_TOKEN: return TGpxFault::InvalidCharacter;
    case XML_ERROR_UNDEFINED_ENTITY: return TGpxFault::UndefinedEntity;
    case XML_ERROR_BAD_CHAR_REF: return TGpxFault::BadCharacterReference;
    case XML_ERROR_DUPLICATE_ATTRIBUTE: return TGpxFault::DuplicateAttribute;
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT: return TGpxFault::TextAfterRoot;
    case XML_ERROR_XML_DECL:
    case XML_ERROR_MISPLACED_XML_PI:
      return TGpxFault::BadDeclaration;
    case XML_ERROR_UNKNOWN_ENCODING:
    case XML_ERROR_INCORRECT_ENCODING:
      return TGpxFault::UnknownEncoding;
    case XML_ERROR_NO_MEMORY: return TGpxFault::OutOfMemory;
    default: return TGpxFault::NotWellFormed;
  }
}

// windows-1252, which the parser does not know by itself: one byte, one
// character, by the tool's own table.
int XMLCALL UnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
  const std::string_view n(name);
  const auto is = [&](std::string_view s) {
    return n.size() == s.size() &&
           std::equal(n.begin(), n.end(), s.begin(), [](char a, char b) { return (a | 0x20) == (b | 0x20); });
  };
  if (!is("windows-1252") && !is("cp1252")) return XML_STATUS_ERROR;
  for (int b = 0; b < 256; ++b) info->map[b] = static_cast<int>(Windows1252ToUnicode(static_cast<unsigned char>(b)));
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

}  // namespace

class TExpatCacheReader::TImpl {
 public:
  explicit TImpl(std::string_view path) : path_(path), parser_(XML_ParserCreate(nullptr)) {
    if (!parser_) throw std::bad_alloc();
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &TImpl::Start, &TImpl::End);
    XML_SetCharacterDataHandler(parser_, &TImpl::Text);
    XML_SetStartDoctypeDeclHandler(parser_, &TImpl::Doctype);
    XML_SetUnknownEncodingHandler(parser_, &UnknownEncoding, nullptr);
  }
  ~TImpl() { XML_ParserFree(parser_); }

  void Parse(std::string_view piece, bool last, std::string& lines) {
    lines_ = &lines;
    CountLines(piece);
    // The parser takes an int length: long pieces go in slices.
    constexpr std::size_t kSlice = 1u << 30;
    do {
      const std::size_t n = std::min(piece.size(), kSlice);
      const bool final = last && n == piece.size();
      if (XML_Parse(parser_, piece.data(), static_cast<int>(n), final) != XML_STATUS_OK) Fail();
      piece.remove_prefix(n);
    } while (!piece.empty());
    lines_ = nullptr;
  }

 private:
  [[noreturn]] void Fail() {
    lines_ = nullptr;
    if (stopped_) throw EGpxError(path_, stoppedLine_, stoppedFault_);
    const TGpxFault fault = FaultOf(XML_GetErrorCode(parser_));
    // A file that ends early is reported at its last line, where it ends
    // (the parser names the start of the unfinished part); a final line
    // break opens no line of its own.
    const long line = fault == TGpxFault::EndsEarly ? breaks_ + (atLineStart_ && breaks_ > 0 ? 0 : 1)
                                                    : static_cast<long>(XML_GetCurrentLineNumber(parser_));
    throw EGpxError(path_, line, fault);
  }

  // Line breaks as the parser counts them: a CR LF, a lone CR or a lone LF.
  // Every LF is one; a CR is one unless an LF follows it.
  void CountLines(std::string_view piece) {
    if (piece.empty()) return;
    if (afterCr_ && piece.front() == '\n') --breaks_;  // the LF of a CR LF cut between pieces
    breaks_ += std::count(piece.begin(), piece.end(), '\n');
    for (const char* cr = static_cast<const char*>(std::memchr(piece.data(), '\r', piece.size())); cr;) {
      const std::size_t at = static_cast<std::size_t>(cr - piece.data()) + 1;
      if (at == piece.size() || piece[at] != '\n') ++breaks_;
      cr = static_cast<const char*>(std::memchr(piece.data() + at, '\r', piece.size() - at));
    }
    afterCr_ = piece.back() == '\r';
    atLineStart_ = afterCr_ || piece.back() == '\n';
  }

  void Stop(TGpxFault fault) {
    stopped_ = true;
    stoppedFault_ = fault;
    stoppedLine_ = static_cast<long>(XML_GetCurrentLineNumber(parser_));
    XML_StopParser(parser_, XML_FALSE);
  }

  // Starts catching the text of the element now at depth_ into field.
  void Capture(std::string& field) {
    field.clear();
    target_ = &field;
    targetDepth_ = depth_;
  }

  static void XMLCALL Start(void* self, const XML_Char* name, const XML_Char** attributes) {
    static_cast<TImpl*>(self)->OnStart(LocalName(name), attributes);
  }
  static void XMLCALL End(void* self, const XML_Char*) { static_cast<TImpl*>(self)->OnEnd(); }
  static void XMLCALL Text(void* self, const XML_Char* s, int length) {
    auto* impl = static_cast<TImpl*>(self);
    if (impl->target_) impl->target_->append(s, static_cast<std::size_t>(length));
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
        Capture(code_);
      else if (local == "time")
        Capture(time_);
    }
    if (cacheDepth_ == 0) {
      if (local == "cache" && !isCache_) {
        isCache_ = true;
        cacheDepth_ = depth_;
        const XML_Char* available = Attribute(attributes, "available");
        available_ = available && std::strcmp(available, "True") == 0;
      }
    } else if (depth_ == cacheDepth_ + 1) {
      if (local == "name")
        Capture(name_);
      else if (local == "owner")
        Capture(owner_);
      else if (local == "placed_by")
        Capture(placedBy_);
      else if (local == "type")
        Capture(type_);
      else if (local == "container")
        Capture(container_);
    }
  }

  void StartWaypoint(const XML_Char** attributes) {
    wptDepth_ = depth_;
    isCache_ = false;
    for (std::string* field : {&code_, &time_, &name_, &owner_, &placedBy_, &type_, &container_}) field->clear();
    const XML_Char* lat = Attribute(attributes, "lat");
    const XML_Char* lon = Attribute(attributes, "lon");
    lat_ = lat ? lat : "";
    lon_ = lon ? lon : "";
  }

  void OnEnd() {
    if (depth_ == targetDepth_) target_ = nullptr, targetDepth_ = 0;
    if (depth_ == cacheDepth_) cacheDepth_ = 0;
    if (depth_ == wptDepth_) {
      if (isCache_) AppendLine();
      wptDepth_ = 0;
    }
    --depth_;
  }

  void AppendLine() {
    AppendGpxCacheLine(*lines_, {code_, name_, owner_, placedBy_, time_, lat_, lon_, type_, container_, available_});
  }

  std::string path_;
  XML_Parser parser_;
  std::string* lines_ = nullptr;
  bool stopped_ = false;
  TGpxFault stoppedFault_ = TGpxFault::NotWellFormed;
  long stoppedLine_ = 0;
  long breaks_ = 0;        // line breaks in the bytes so far
  bool afterCr_ = false;
  bool atLineStart_ = false;  // the last byte so far was a line break

  int depth_ = 0;        // of the element open now; the root is 1
  int wptDepth_ = 0;     // of the waypoint open now, 0 outside one
  int cacheDepth_ = 0;   // of its cache element open now, 0 outside it
  std::string* target_ = nullptr;  // the field the text goes to, if any
  int targetDepth_ = 0;

  bool isCache_ = false;
  bool available_ = false;
  std::string lat_, lon_, code_, time_, name_, owner_, placedBy_, type_, container_;
};

TExpatCacheReader::TExpatCacheReader(std::string_view path) : impl_(std::make_unique<TImpl>(path)) {}
TExpatCacheReader::~TExpatCacheReader() = default;

void TExpatCacheReader::Feed(std::string_view piece, std::string& lines) { impl_->Parse(piece, false, lines); }
void TExpatCacheReader::Finish(std::string& lines) { impl_->Parse({}, true, lines); }

std::string CacheListFromGpxByExpat(std::string_view gpx, std::string_view path) {
  TExpatCacheReader reader(path);
  std::string lines;
  reader.Feed(gpx, lines);
  reader.Finish(lines);
  return lines;
}

}  // namespace tarvik
