#include "formats/GpxCacheReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/XmlChars.h"
#include "formats/GpxCacheLine.h"
#include "platform/Exceptions.h"
#include "platform/Windows1252.h"

namespace tarvik {

namespace {

using xml::IsBlank;

// Whether the part of an element or attribute name after its prefix (after
// its last ":") is local, which holds no ":": name ends with local, and
// either is local or has a ":" just before it.
bool HasLocalName(std::string_view name, std::string_view local) {
  const std::size_t n = name.size(), k = local.size();
  return n >= k && std::memcmp(name.data() + n - k, local.data(), k) == 0 && (n == k || name[n - k - 1] == ':');
}

// Whether a word of TWord's size is the same at a and at b.
template <typename TWord>
bool SameWord(const char* a, const char* b) {
  TWord x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x == y;
}

// Whether n bytes at a and at b are the same: for the short texts of names,
// eight at a time without a call, the last word compared where it ends
// (overlapping the one before it).
bool SameBytes(const char* a, const char* b, std::size_t n) {
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (!SameWord<std::uint64_t>(a + i, b + i)) return false;
    return SameWord<std::uint64_t>(a + n - 8, b + n - 8);
  }
  if (n >= 4) return SameWord<std::uint32_t>(a, b) && SameWord<std::uint32_t>(a + n - 4, b + n - 4);
  for (; n > 0; --n)
    if (*a++ != *b++) return false;
  return true;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// The encodings besides UTF-8, each turned into UTF-8 before it is scanned.
enum class TEncoding { Utf8, Ascii, Latin1, Windows1252 };

// What the scan stands in.
enum class TState {
  Start,    // nothing read yet: a byte-order mark and the XML declaration
  Prolog,   // before the root element
  Content,  // inside the root element
  CData,    // inside a CDATA section
  Epilog,   // after the root element
};

// A thrown fault, where it lies (an offset into the buffer).
struct TFaultAt {
  TGpxFault fault;
  std::size_t at;
};

// Input up to the end of the buffer that does not yet finish what it began.
struct TNeedMore {};

}  // namespace

// The document is scanned in one buffer: the bytes not yet scanned (and the
// start of a construct that has not yet wholly arrived) at its front, the next
// bytes of the file read straight after them. Each construct (a tag, a
// reference, a comment) is scanned once it is whole; character data and
// CDATA sections are scanned as they come. A construct that is still open at
// the end of what has arrived is scanned again from its start when more
// comes; a long one (a comment of many megabytes) only once what has arrived
// of it has doubled, so the work stays linear.
class TGpxCacheReader::TImpl {
 public:
  explicit TImpl(std::string_view path) : path_(path) {}

  char* Space(std::size_t size) {
    if (encoding_ != TEncoding::Utf8) {
      raw_.resize(size);
      return raw_.data();
    }
    Reserve(size);
    return buf_.data() + end_;
  }

  void Filled(std::size_t n, std::string& lines) {
    if (failed_) throw EGpxError(path_, failedLine_, failedFault_);
    if (encoding_ != TEncoding::Utf8) {
      std::string utf8;
      Transcode(std::string_view(raw_.data(), n), utf8);
      Reserve(utf8.size());
      std::memcpy(buf_.data() + end_, utf8.data(), utf8.size());
      n = utf8.size();
    }
    end_ += n;
    if (n > 0) lastByte_ = buf_[end_ - 1];
    if (end_ < retryAt_) return;
    Run(false, lines);
  }

  void Finish(std::string& lines) {
    if (failed_) throw EGpxError(path_, failedLine_, failedFault_);
    Run(true, lines);
  }

  // ----- parts -----

  std::string_view RootName() const {
    if (encoding_ != TEncoding::Utf8 || nameEnds_.empty()) return {};
    return std::string_view(names_).substr(0, nameEnds_[0]);
  }

  // Scans the first size bytes as a part, on the guess that they follow the
  // start tag of root: the state a split leaves.
  void ScanAsPart(std::vector<char>&& bytes, std::size_t size, std::string_view root, std::string&& lines) {
    buf_ = std::move(bytes);
    end_ = size;
    partLines_ = std::move(lines);
    partLines_.clear();
    if (root.empty() || size == 0) return;
    partRoot_ = root;
    state_ = TState::Content;
    names_ = root;
    namesSize_ = root.size();
    nameEnds_.assign(1, root.size());
    depth_ = 1;
    lastByte_ = buf_[size - 1];
    partScanned_ = true;
    lines_ = &partLines_;
    try {
      Scan(false);
    } catch (const TFaultAt& f) {
      partFaulted_ = true, partFault_ = f.fault, partFaultLine_ = LineAt(f.at);
    } catch (const TNeedMore&) {
    }
    lines_ = nullptr;
    if (!partFaulted_ && AtSplit()) partBreaks_ = xml::CountLineBreaks(buf_.data(), buf_.data() + end_);
  }

  TGpxPartBuffers TakePart(TImpl& part, std::string& lines) {
    if (failed_) throw EGpxError(path_, failedLine_, failedFault_);
    const auto buffers = [&] { return TGpxPartBuffers{std::move(part.buf_), std::move(part.partLines_)}; };
    if (part.end_ == 0) return buffers();
    const bool fits = part.partScanned_ && (part.partFaulted_ || part.AtSplit()) && AtSplit() &&
                      RootName() == part.partRoot_;
    if (!fits) {
      // The guess failed: the bytes are read here as they come.
      std::memcpy(Space(part.end_), part.buf_.data(), part.end_);
      Filled(part.end_, lines);
      return buffers();
    }
    // The line breaks before the part; a CR LF across the seam is one.
    long before = breaksBefore_ + xml::CountLineBreaks(buf_.data(), buf_.data() + end_);
    if (end_ > 0 && buf_[end_ - 1] == '\r' && part.buf_[0] == '\n') --before;
    if (lines.empty())
      lines.swap(part.partLines_);
    else
      lines += part.partLines_;
    if (part.partFaulted_) Fail(part.partFault_, before + part.partFaultLine_);
    // Nothing before the part is needed again but a CR at its end, kept so
    // that an LF after it joins it.
    breaksBefore_ = before + part.partBreaks_;
    lastByte_ = part.lastByte_;
    end_ = pos_ = mark_ = retryAt_ = 0;
    if (lastByte_ == '\r') {
      Reserve(1);
      buf_[0] = '\r';
      end_ = pos_ = mark_ = 1;
      --breaksBefore_;
    }
    return buffers();
  }

 private:
  // ----- the buffer -----

  // Inside the root with nothing else open, every byte scanned: where a part
  // may begin.
  bool AtSplit() const {
    return !failed_ && encoding_ == TEncoding::Utf8 && state_ == TState::Content && nameEnds_.size() == 1 &&
           pos_ == end_;
  }

  // Room for size more bytes after end_: the scanned bytes go first, their
  // line breaks counted. A CR just before pos_ stays, so that a CR LF is
  // never cut.
  void Reserve(std::size_t size) {
    if (buf_.size() - end_ >= size) return;
    std::size_t drop = mark_;
    if (drop > 0 && buf_[drop - 1] == '\r') --drop;
    if (drop > 0) {
      breaksBefore_ += xml::CountLineBreaks(buf_.data(), buf_.data() + drop);
      std::memmove(buf_.data(), buf_.data() + drop, end_ - drop);
      end_ -= drop, pos_ -= drop, mark_ -= drop;
      if (retryAt_ > drop) retryAt_ -= drop;
      else retryAt_ = 0;
    }
    if (buf_.size() - end_ < size) buf_.resize(std::max(buf_.size() * 2, end_ + size));
  }

  void Transcode(std::string_view bytes, std::string& utf8) const {
    for (const char b : bytes) {
      const auto u = static_cast<unsigned char>(b);
      if (u < 0x80)
        utf8 += b;
      else if (encoding_ == TEncoding::Ascii)
        utf8 += '\0';  // not a character of the document: refused where it stands
      else
        AppendUtf8(utf8, encoding_ == TEncoding::Latin1 ? char32_t{u} : Windows1252ToUnicode(u));
    }
  }

  long LineAt(std::size_t at) const {
    return breaksBefore_ + xml::CountLineBreaks(buf_.data(), buf_.data() + at) + 1;
  }

  // ----- the scan -----

  void Run(bool final, std::string& lines) {
    lines_ = &lines;
    try {
      Scan(final);
    } catch (const TFaultAt& f) {
      Fail(f.fault, LineAt(f.at));
    } catch (const TNeedMore&) {
      if (final) Fail(TGpxFault::EndsEarly, EndLine());
      // Scanned again once more has come; a long construct once what has
      // come of it has doubled.
      const std::size_t open = end_ - mark_;
      retryAt_ = end_ + (open > (1u << 16) ? open : 1);
    }
    lines_ = nullptr;
  }

  [[noreturn]] void Fail(TGpxFault fault, long line) {
    failed_ = true, failedFault_ = fault, failedLine_ = line;
    lines_ = nullptr;
    throw EGpxError(path_, line, fault);
  }

  // The line where the file ends; a final line break opens no line of its own.
  long EndLine() const {
    const long breaks = breaksBefore_ + xml::CountLineBreaks(buf_.data(), buf_.data() + end_);
    const bool atLineStart = lastByte_ == '\r' || lastByte_ == '\n';
    return breaks + (atLineStart && breaks > 0 ? 0 : 1);
  }

  const char* At(std::size_t offset) const { return buf_.data() + offset; }
  std::size_t Offset(const char* p) const { return static_cast<std::size_t>(p - buf_.data()); }
  [[noreturn]] void Throw(TGpxFault fault, const char* p) const { throw TFaultAt{fault, Offset(p)}; }

  // Scans from pos_ as far as the bytes go; mark_ is where the construct
  // now being scanned began (nothing before it is needed again).
  void Scan(bool final) {
    for (;;) {
      const char* const e = At(end_);
      mark_ = pos_;
      const char* p = At(pos_);
      switch (state_) {
        case TState::Start:
          p = ScanStart(p, e, final);
          break;
        case TState::Prolog:
        case TState::Epilog:
          if (p == e) {
            if (final && state_ == TState::Epilog) return;
            throw TNeedMore{};
          }
          p = ScanMisc(p, e);
          break;
        case TState::Content:
          // Text and markup by turns, for as long as the root is open.
          do {
            if (p == e) throw TNeedMore{};
            p = *p == '<' ? ScanMarkup(p, e) : ScanText(p, e);
            pos_ = mark_ = Offset(p);
          } while (state_ == TState::Content);
          break;
        case TState::CData:
          if (p == e) throw TNeedMore{};
          p = ScanCData(p, e);
          break;
      }
      pos_ = Offset(p);
    }
  }

  // p + n <= e, or more bytes are needed.
  static void Need(const char* p, const char* e, std::size_t n) {
    if (static_cast<std::size_t>(e - p) < n) throw TNeedMore{};
  }

  static bool StartsWith(const char* p, const char* e, std::string_view s) {
    Need(p, e, s.size());
    return std::memcmp(p, s.data(), s.size()) == 0;
  }

  // A byte-order mark and the XML declaration, if there.
  const char* ScanStart(const char* p, const char* e, bool final) {
    const auto begins = [&](std::string_view s) {
      const std::size_t n = std::min(s.size(), static_cast<std::size_t>(e - p));
      if (n > 0 && std::memcmp(p, s.data(), n) != 0) return false;
      if (n < s.size() && !final) throw TNeedMore{};
      return n == s.size();
    };
    hadMark_ = begins("\xEF\xBB\xBF");
    if (hadMark_) p += 3;
    // UTF-16 and UTF-32 are not read.
    if (begins(std::string_view("\xFF\xFE", 2)) || begins(std::string_view("\xFE\xFF", 2)) ||
        begins(std::string_view("\0<", 2)) || begins(std::string_view("<\0", 2)))
      Throw(TGpxFault::UnknownEncoding, p);
    if (begins("<?xml") && (Need(p, e, 6), IsBlank(p[5]))) p = ScanDeclaration(p, e);
    state_ = TState::Prolog;
    return p;
  }

  // <?xml version="1.n" encoding="name" standalone="yes"?>, the last two
  // optional; then the bytes after it in the encoding it names.
  const char* ScanDeclaration(const char* const start, const char* e) {
    const char* p = start + 5;
    std::string_view version, encoding, standalone;
    const auto pseudo = [&](std::string_view name, std::string_view& value) {
      const char* q = p;
      while (q < e && IsBlank(*q)) ++q;
      if (q == e) throw TNeedMore{};
      const std::size_t have = std::min(name.size(), static_cast<std::size_t>(e - q));
      if (q == p || std::memcmp(q, name.data(), have) != 0) return false;
      if (have < name.size()) throw TNeedMore{};
      q += name.size();
      while (q < e && IsBlank(*q)) ++q;
      if (q == e) throw TNeedMore{};
      if (*q != '=') Throw(TGpxFault::BadDeclaration, start);
      ++q;
      while (q < e && IsBlank(*q)) ++q;
      if (q == e) throw TNeedMore{};
      const char quote = *q;
      if (quote != '"' && quote != '\'') Throw(TGpxFault::BadDeclaration, start);
      const char* close = static_cast<const char*>(std::memchr(q + 1, quote, static_cast<std::size_t>(e - q - 1)));
      if (!close) throw TNeedMore{};
      value = std::string_view(q + 1, static_cast<std::size_t>(close - q - 1));
      p = close + 1;
      return true;
    };
    if (!pseudo("version", version)) Throw(TGpxFault::BadDeclaration, start);
    pseudo("encoding", encoding);
    pseudo("standalone", standalone);
    while (p < e && IsBlank(*p)) ++p;
    if (!StartsWith(p, e, "?>")) Throw(TGpxFault::BadDeclaration, start);
    p += 2;

    // A version is taken as expat takes it: any run of ASCII letters, digits,
    // ".", "_" and "-", none at all too (not only "1.0" and "1.1": what
    // follows reads the same).
    const bool versionOk = std::all_of(version.begin(), version.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
             c == '-';
    });
    if (!versionOk) Throw(TGpxFault::BadDeclaration, start);
    if (standalone.data() && standalone != "yes" && standalone != "no") Throw(TGpxFault::BadDeclaration, start);
    if (encoding.data()) {
      const bool nameOk = !encoding.empty() &&
                          ((encoding[0] >= 'A' && encoding[0] <= 'Z') || (encoding[0] >= 'a' && encoding[0] <= 'z')) &&
                          std::all_of(encoding.begin(), encoding.end(), [](char c) {
                            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                   c == '.' || c == '_' || c == '-';
                          });
      if (!nameOk) Throw(TGpxFault::BadDeclaration, start);
      if (EqualsIgnoringAsciiCase(encoding, "UTF-8"))
        encoding_ = TEncoding::Utf8;
      else if (EqualsIgnoringAsciiCase(encoding, "US-ASCII"))
        encoding_ = TEncoding::Ascii;
      else if (EqualsIgnoringAsciiCase(encoding, "ISO-8859-1"))
        encoding_ = TEncoding::Latin1;
      else if (EqualsIgnoringAsciiCase(encoding, "windows-1252") || EqualsIgnoringAsciiCase(encoding, "cp1252"))
        encoding_ = TEncoding::Windows1252;
      else
        Throw(TGpxFault::UnknownEncoding, start);
      if (encoding_ != TEncoding::Utf8) {
        if (hadMark_) Throw(TGpxFault::UnknownEncoding, start);
        // The bytes already there after the declaration are of that encoding.
        const std::size_t at = Offset(p);
        std::string utf8;
        Transcode(std::string_view(p, static_cast<std::size_t>(e - p)), utf8);
        buf_.resize(std::max(buf_.size(), at + utf8.size()));
        std::memcpy(buf_.data() + at, utf8.data(), utf8.size());
        end_ = at + utf8.size();
        return At(at);
      }
    }
    return p;
  }

  // Blanks, comments and processing instructions before and after the root;
  // before it also the root's start tag.
  const char* ScanMisc(const char* p, const char* e) {
    if (IsBlank(*p)) {
      while (p < e && IsBlank(*p)) ++p;
      return p;
    }
    if (*p != '<') Throw(state_ == TState::Epilog ? TGpxFault::TextAfterRoot : TGpxFault::NotWellFormed, p);
    Need(p, e, 2);
    if (p[1] == '?') return ScanInstruction(p, e);
    if (p[1] == '!') {
      Need(p, e, 4);
      if (p[2] == '-' && p[3] == '-') return ScanComment(p, e);
      if (state_ == TState::Prolog && StartsWith(p, e, "<!DOCTYPE")) Throw(TGpxFault::DtdRefused, p);
    }
    if (state_ == TState::Epilog) Throw(TGpxFault::TextAfterRoot, p);
    return ScanStartTag(p, e);
  }

  // "<!--" ... "-->", without "--" inside.
  const char* ScanComment(const char* p, const char* e) {
    for (p += 4;;) {
      p = ScanChars(p, e, '-');
      Need(p, e, 2);
      if (p[1] != '-') {
        ++p;
        continue;
      }
      Need(p, e, 3);
      if (p[2] != '>') Throw(TGpxFault::NotWellFormed, p);
      return p + 3;
    }
  }

  // "<?" target ... "?>"; the target is not "xml" in any case.
  const char* ScanInstruction(const char* const start, const char* e) {
    const char* p = ScanName(start + 2, e);
    if (EqualsIgnoringAsciiCase(std::string_view(start + 2, static_cast<std::size_t>(p - start - 2)), "xml"))
      Throw(TGpxFault::BadDeclaration, start);
    Need(p, e, 1);
    if (!IsBlank(*p)) {
      if (!StartsWith(p, e, "?>")) Throw(TGpxFault::NotWellFormed, p);
      return p + 2;
    }
    for (;;) {
      p = ScanChars(p, e, '?');
      Need(p, e, 2);
      if (p[1] == '>') return p + 2;
      ++p;
    }
  }

  // Characters up to the first stop (which must come), each checked.
  const char* ScanChars(const char* p, const char* e, char stop) {
    for (;;) {
      p = xml::SkipPlainUntil(p, e, stop);
      if (p == e) throw TNeedMore{};
      if (*p == stop) return p;
      p = CheckChar(p, e);
    }
  }

  // One character that is not plain ASCII: a CR, a control or a sequence
  // from 0x80. The position after it.
  const char* CheckChar(const char* p, const char* e) const {
    if (*p == '\r') return p + 1;
    const xml::TDecoded d = xml::DecodeUtf8(p, e);
    if (d.status == xml::TDecoded::Incomplete) throw TNeedMore{};
    if (d.status == xml::TDecoded::Malformed || !xml::IsChar(d.c)) Throw(TGpxFault::InvalidCharacter, p);
    return p + d.size;
  }

  // A Name; the position after it.
  const char* ScanName(const char* const start, const char* e) const {
    const char* p = start;
    // The usual name: ASCII only, ended by a byte that no name holds.
    if (p < e && xml::kNameTable.kind[static_cast<unsigned char>(*p)] == 2) {
      p = xml::SkipAsciiNameChars(p + 1, e);
      if (p < e && xml::kNameTable.kind[static_cast<unsigned char>(*p)] == 0) return p;
    }
    for (;;) {
      if (p == e) throw TNeedMore{};
      const unsigned char kind = xml::kNameTable.kind[static_cast<unsigned char>(*p)];
      if (kind == 2 || (kind == 1 && p != start)) {
        p = xml::SkipAsciiNameChars(p + 1, e);
        continue;
      }
      if (kind != 3) break;
      const xml::TDecoded d = xml::DecodeUtf8(p, e);
      if (d.status == xml::TDecoded::Incomplete) throw TNeedMore{};
      if (d.status == xml::TDecoded::Malformed) Throw(TGpxFault::InvalidCharacter, p);
      if (!(p == start ? xml::IsNameStartChar(d.c) : xml::IsNameChar(d.c))) break;
      p += d.size;
    }
    if (p == start) Throw(TGpxFault::InvalidCharacter, p);
    return p;
  }

  // A reference at p ("&"): its text appended to out, when out is given;
  // the position after it.
  const char* ScanReference(const char* const start, const char* e, std::string* out) const {
    const char* p = start + 1;
    // The five that XML declares itself, the most of all references.
    static constexpr struct {
      std::string_view rest;
      char c;
    } kPredefined[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
    for (const auto& d : kPredefined)
      if (static_cast<std::size_t>(e - p) >= d.rest.size() && std::equal(d.rest.begin(), d.rest.end(), p)) {
        if (out) *out += d.c;
        return p + d.rest.size();
      }
    Need(p, e, 1);
    if (*p == '#') {
      ++p;
      Need(p, e, 1);
      const bool hex = *p == 'x';
      if (hex) ++p;
      char32_t c = 0;
      const char* digits = p;
      for (;; ++p) {
        Need(p, e, 1);
        const char d = *p;
        int v;
        if (d >= '0' && d <= '9') v = d - '0';
        else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
        else break;
        if (c <= 0x10FFFF) c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
      }
      if (p == digits || *p != ';') Throw(TGpxFault::InvalidCharacter, start);
      if (!xml::IsChar(c)) Throw(TGpxFault::BadCharacterReference, start);
      if (out) AppendUtf8(*out, c);
      return p + 1;
    }
    p = ScanName(p, e);
    Need(p, e, 1);
    if (*p != ';') Throw(TGpxFault::InvalidCharacter, start);
    const std::string_view name(start + 1, static_cast<std::size_t>(p - start - 1));
    char c;
    if (name == "lt") c = '<';
    else if (name == "gt") c = '>';
    else if (name == "amp") c = '&';
    else if (name == "apos") c = '\'';
    else if (name == "quot") c = '"';
    else Throw(TGpxFault::UndefinedEntity, start);
    if (out) *out += c;
    return p + 1;
  }

  // Takes the characters from run to to into the field being read, if any,
  // and moves run and the position reached past them.
  void TakeRun(const char*& run, const char* to) {
    if (target_) target_->append(run, static_cast<std::size_t>(to - run));
    run = to;
    pos_ = mark_ = Offset(to);
  }

  // Character data up to the next "<" or the end of what has come; taken
  // into the field being read, if any, with its line breaks as LF. What is
  // taken stays taken (pos_ moves past it) when more bytes are needed.
  const char* ScanText(const char* p, const char* e) {
    if (!target_) return SkipText(p, e);
    const char* run = p;
    const auto take = [&](const char* to) { TakeRun(run, to); };
    for (;;) {
      p = target_ ? xml::SkipPlainText(p, e) : xml::SkipPlainText<false>(p, e);
      take(p);
      if (p == e || *p == '<') return p;
      switch (*p) {
        case '&':
          p = run = ScanReference(p, e, target_);
          break;
        case ']':  // taken with the run after it
          p = PastBracket(p, e);
          break;
        case '\r':
          Need(p, e, 2);
          *target_ += '\n';
          p = run = p + (p[1] == '\n' ? 2 : 1);
          break;
        default:  // a sequence from 0x80 or a control: taken with its run
          p = CheckChar(p, e);
          break;
      }
    }
  }

  // A "]" in character data, which may not begin "]]>"; the position after it.
  const char* PastBracket(const char* p, const char* e) const {
    Need(p, e, 3);
    if (p[1] == ']' && p[2] == '>') Throw(TGpxFault::NotWellFormed, p);
    return p + 1;
  }

  // Character data that no field takes, only checked (a CR in it is just a
  // character). Where what follows needs more bytes, what was checked before
  // it stays checked (pos_ moves up to it).
  const char* SkipText(const char* p, const char* e) {
    for (;;) {
      p = xml::SkipPlainText<false>(p, e);
      if (p == e || *p == '<') return p;
      pos_ = mark_ = Offset(p);
      if (*p == '&') {
        p = ScanReference(p, e, nullptr);
      } else if (*p == ']') {
        p = PastBracket(p, e);
      } else {  // a sequence from 0x80 or a control
        p = CheckChar(p, e);
      }
    }
  }

  // Inside "<![CDATA[": its characters up to "]]>", as they are, with line
  // breaks as LF.
  const char* ScanCData(const char* p, const char* e) {
    const char* run = p;
    const auto take = [&](const char* to) { TakeRun(run, to); };
    for (;;) {
      p = xml::SkipPlainUntil(p, e, ']');
      take(p);
      if (p == e) throw TNeedMore{};
      if (*p == ']') {
        Need(p, e, 3);
        if (p[1] == ']' && p[2] == '>') {
          state_ = TState::Content;
          return p + 3;
        }
        ++p;
      } else if (*p == '\r') {
        Need(p, e, 2);
        if (target_) *target_ += '\n';
        p = run = p + (p[1] == '\n' ? 2 : 1);
      } else {
        p = CheckChar(p, e);
      }
    }
  }

  // "<" in content: a tag, a comment, CDATA or a processing instruction.
  const char* ScanMarkup(const char* p, const char* e) {
    Need(p, e, 2);
    switch (p[1]) {
      case '/': return ScanEndTag(p, e);
      case '?': return ScanInstruction(p, e);
      case '!':
        Need(p, e, 4);
        if (p[2] == '-' && p[3] == '-') return ScanComment(p, e);
        if (!StartsWith(p, e, "<![CDATA[")) Throw(TGpxFault::NotWellFormed, p);
        state_ = TState::CData;
        return p + 9;
      default: return ScanStartTag(p, e);
    }
  }

  struct TAttribute {
    std::size_t name, nameSize;    // offsets into the buffer
    std::size_t value, valueSize;  // the text between the quotes
  };

  // An attribute value after its opening quote: the position of the closing one.
  const char* ScanAttributeValue(const char* p, const char* e, char quote) {
    for (;;) {
      p = xml::SkipAttributeText(p, e, quote);
      if (p == e) throw TNeedMore{};
      const char c = *p;
      if (c == quote) return p;
      if (c == '<') Throw(TGpxFault::InvalidCharacter, p);
      if (c == '&')
        p = ScanReference(p, e, nullptr);
      else if (c == '\t' || c == '\n')
        ++p;
      else
        p = CheckChar(p, e);
    }
  }

  // The value of an attribute as XML gives it: references replaced, each
  // tab, LF, CR or CR LF a blank.
  void AttributeValue(const TAttribute& a, std::string& value) const {
    value.clear();
    const char* p = At(a.value);
    const char* const e = p + a.valueSize;
    for (;;) {
      const char* const run = p;
      while (p < e && *p != '&' && *p != '\r' && *p != '\t' && *p != '\n') ++p;
      value.append(run, static_cast<std::size_t>(p - run));
      if (p == e) return;
      if (*p == '&') {
        // Checked already: scanning it again cannot fail.
        p = ScanReference(p, e, &value);
      } else {
        value += ' ';
        p += *p == '\r' && p + 1 < e && p[1] == '\n' ? 2 : 1;
      }
    }
  }

  const char* ScanStartTag(const char* const start, const char* e) {
    const char* p = ScanName(start + 1, e);
    const std::string_view name(start + 1, static_cast<std::size_t>(p - start - 1));
    attributes_.clear();
    bool empty = false;
    for (;;) {
      const char* const blanks = p;
      while (p < e && IsBlank(*p)) ++p;
      Need(p, e, 1);
      if (*p == '>') {
        ++p;
        break;
      }
      if (*p == '/') {
        Need(p, e, 2);
        if (p[1] != '>') Throw(TGpxFault::InvalidCharacter, p);
        p += 2;
        empty = true;
        break;
      }
      if (p == blanks) Throw(TGpxFault::InvalidCharacter, p);
      // Filled in where it stays: a copy of it built piecemeal would be read
      // back whole before its parts had been written through.
      TAttribute& a = attributes_.emplace_back();
      a.name = Offset(p);
      p = ScanName(p, e);
      a.nameSize = Offset(p) - a.name;
      while (p < e && IsBlank(*p)) ++p;
      Need(p, e, 1);
      if (*p != '=') Throw(TGpxFault::InvalidCharacter, p);
      ++p;
      while (p < e && IsBlank(*p)) ++p;
      Need(p, e, 1);
      const char quote = *p;
      if (quote != '"' && quote != '\'') Throw(TGpxFault::InvalidCharacter, p);
      a.value = Offset(p + 1);
      p = ScanAttributeValue(p + 1, e, quote);
      a.valueSize = Offset(p) - a.value;
      ++p;
    }
    if (attributes_.size() > 1) CheckDistinctAttributes();

    if (state_ == TState::Prolog) state_ = TState::Content;
    const std::size_t at = namesSize_;
    if (names_.size() < at + name.size()) names_.resize(std::max(2 * names_.size(), at + name.size() + 64));
    std::memcpy(names_.data() + at, name.data(), name.size());
    namesSize_ = at + name.size();
    nameEnds_.push_back(namesSize_);
    ++depth_;
    OnStart(name, start);
    if (empty) EndElement(at);
    return p;
  }

  // No two attributes of a tag with the same name.
  void CheckDistinctAttributes() {
    const auto nameOf = [&](const TAttribute& a) { return std::string_view(At(a.name), a.nameSize); };
    const std::size_t n = attributes_.size();
    if (n <= 8) {
      for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j)
          if (nameOf(attributes_[i]) == nameOf(attributes_[j])) Throw(TGpxFault::DuplicateAttribute, At(attributes_[i].name));
      return;
    }
    std::vector<std::string_view> names;
    names.reserve(n);
    for (const TAttribute& a : attributes_) names.push_back(nameOf(a));
    std::sort(names.begin(), names.end());
    const auto twin = std::adjacent_find(names.begin(), names.end());
    if (twin != names.end()) Throw(TGpxFault::DuplicateAttribute, twin->data());
  }

  const char* ScanEndTag(const char* const start, const char* e) {
    const std::size_t at = nameEnds_.size() > 1 ? nameEnds_[nameEnds_.size() - 2] : 0;
    const std::string_view open(names_.data() + at, namesSize_ - at);
    const char* p = start + 2;
    // The open element's name (checked when it began), then a byte that
    // cannot go on a name; else a name of its own, which is a mismatch.
    if (static_cast<std::size_t>(e - p) > open.size() && SameBytes(p, open.data(), open.size()) &&
        (p[open.size()] == '>' || IsBlank(p[open.size()]))) {
      p += open.size();
    } else {
      ScanName(p, e);
      Throw(TGpxFault::TagMismatch, start);
    }
    while (p < e && IsBlank(*p)) ++p;
    Need(p, e, 1);
    if (*p != '>') Throw(TGpxFault::InvalidCharacter, p);
    EndElement(at);
    return p + 1;
  }

  // The element now open ends; its name began at names_[at].
  void EndElement(std::size_t at) {
    OnEnd();
    namesSize_ = at;
    nameEnds_.pop_back();
    if (nameEnds_.empty()) state_ = TState::Epilog;
  }

  // ----- the caches -----

  // The value of the first attribute whose local name is local, if any.
  const TAttribute* Attribute(std::string_view local) const {
    for (const TAttribute& a : attributes_)
      if (HasLocalName(std::string_view(At(a.name), a.nameSize), local)) return &a;
    return nullptr;
  }

  // Starts catching the text of the element now at depth_ into field.
  void Capture(std::string& field) {
    field.clear();
    target_ = &field;
    targetDepth_ = depth_;
  }

  void OnStart(std::string_view name, const char* tag) {
    if (depth_ == 1) {
      if (!HasLocalName(name, "gpx")) Throw(TGpxFault::NotGpx, tag);
      return;
    }
    if (wptDepth_ == 0) {
      if (HasLocalName(name, "wpt")) StartWaypoint();
      return;
    }
    // Below the cache's fields (its logs, say) nothing is taken.
    if (cacheDepth_ != 0 && depth_ > cacheDepth_ + 1) return;
    const auto is = [&](std::string_view local) { return HasLocalName(name, local); };
    if (depth_ == wptDepth_ + 1) {
      if (is("name"))
        Capture(code_);
      else if (is("time"))
        Capture(time_);
    }
    if (cacheDepth_ == 0) {
      if (!isCache_ && is("cache")) {
        isCache_ = true;
        cacheDepth_ = depth_;
        const TAttribute* available = Attribute("available");
        if (available) AttributeValue(*available, scratch_);
        available_ = available && scratch_ == "True";
      }
    } else if (depth_ == cacheDepth_ + 1) {
      if (is("name"))
        Capture(name_);
      else if (is("owner"))
        Capture(owner_);
      else if (is("placed_by"))
        Capture(placedBy_);
      else if (is("type"))
        Capture(type_);
      else if (is("container"))
        Capture(container_);
    }
  }

  void StartWaypoint() {
    wptDepth_ = depth_;
    isCache_ = false;
    for (std::string* field : {&code_, &time_, &name_, &owner_, &placedBy_, &type_, &container_}) field->clear();
    const TAttribute* lat = Attribute("lat");
    const TAttribute* lon = Attribute("lon");
    if (lat) AttributeValue(*lat, lat_);
    else lat_.clear();
    if (lon) AttributeValue(*lon, lon_);
    else lon_.clear();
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
  std::string* lines_ = nullptr;
  bool failed_ = false;  // a fault was raised: every later call raises it again
  TGpxFault failedFault_ = TGpxFault::NotWellFormed;
  long failedLine_ = 0;

  std::vector<char> buf_;
  std::vector<char> raw_;     // the bytes of another encoding, before they are UTF-8
  std::size_t end_ = 0;       // bytes in buf_
  std::size_t pos_ = 0;       // scanned up to here
  std::size_t mark_ = 0;      // the start of the construct being scanned
  std::size_t retryAt_ = 0;   // scan again once end_ reaches this
  long breaksBefore_ = 0;     // line breaks in the bytes dropped from buf_
  char lastByte_ = 0;         // of the file so far (as UTF-8)
  bool hadMark_ = false;
  TEncoding encoding_ = TEncoding::Utf8;
  TState state_ = TState::Start;

  std::string names_;                  // the names of the open elements, one after the other,
  std::size_t namesSize_ = 0;          // in its first namesSize_ bytes
  std::vector<std::size_t> nameEnds_;  // where each ends in names_
  std::vector<TAttribute> attributes_; // of the start tag being scanned

  int depth_ = 0;        // of the element open now; the root is 1
  int wptDepth_ = 0;     // of the waypoint open now, 0 outside one
  int cacheDepth_ = 0;   // of its cache element open now, 0 outside it
  std::string* target_ = nullptr;  // the field the text goes to, if any
  int targetDepth_ = 0;

  bool isCache_ = false;
  bool available_ = false;
  std::string lat_, lon_, code_, time_, name_, owner_, placedBy_, type_, container_;
  std::string scratch_;  // an attribute's value looked at only

  // Of a part scanned on a guess:
  std::string partRoot_;       // the root guessed
  bool partScanned_ = false;
  std::string partLines_;
  bool partFaulted_ = false;   // the scan stopped at a fault,
  TGpxFault partFault_ = TGpxFault::NotWellFormed;
  long partFaultLine_ = 0;     // on this line of the part
  long partBreaks_ = 0;        // line breaks of a part that ends at a split
};

TGpxCacheReader::TGpxCacheReader(std::string_view path) : impl_(std::make_unique<TImpl>(path)) {}
TGpxCacheReader::~TGpxCacheReader() = default;

char* TGpxCacheReader::Space(std::size_t size) { return impl_->Space(size); }
void TGpxCacheReader::Filled(std::size_t size, std::string& lines) { impl_->Filled(size, lines); }

void TGpxCacheReader::Feed(std::string_view piece, std::string& lines) {
  char* const space = impl_->Space(piece.size());
  if (!piece.empty()) std::memcpy(space, piece.data(), piece.size());
  impl_->Filled(piece.size(), lines);
}

void TGpxCacheReader::Finish(std::string& lines) { impl_->Finish(lines); }

std::string_view TGpxCacheReader::RootName() const { return impl_->RootName(); }

TGpxPartBuffers TGpxCacheReader::TakePart(TGpxPart&& part, std::string& lines) {
  std::unique_ptr<TImpl> scan = std::move(part.scan_);
  return impl_->TakePart(*scan, lines);
}

TGpxPart::TGpxPart(TGpxPartBuffers buffers, std::size_t size, std::string_view root, std::string_view path)
    : scan_(std::make_unique<TGpxCacheReader::TImpl>(path)) {
  scan_->ScanAsPart(std::move(buffers.bytes), size, root, std::move(buffers.lines));
}
TGpxPart::~TGpxPart() = default;
TGpxPart::TGpxPart(TGpxPart&&) noexcept = default;
TGpxPart& TGpxPart::operator=(TGpxPart&&) noexcept = default;

std::string CacheListFromGpx(std::string_view gpx, std::string_view path) {
  TGpxCacheReader reader(path);
  std::string lines;
  reader.Feed(gpx, lines);
  reader.Finish(lines);
  return lines;
}

}  // namespace tarvik
