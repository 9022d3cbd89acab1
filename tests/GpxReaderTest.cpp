/*
 * Checks the way from GPX text to the lines of a cache list, each with ten quoted fields, and the
 * refusal of faulty documents with an EGpxError that carries line and fault. A document goes
 * through CacheListFromGpx in one call, through a TGpxCacheReader fed in pieces, or through the
 * reader on expat, and the results must agree. A reader lives for one document: Feed or TakePart
 * in document order, adding to one string, then Finish. Further tests tell GPX by its first bytes
 * and hold the count of line breaks against a plain loop.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/ExpatCacheReader.h"
#include "formats/GpxCacheReader.h"
#include "formats/GpxStart.h"
#include "formats/XmlChars.h"
#include "platform/Exceptions.h"

namespace tarvik {
namespace {

// A pocket query of GPX 1.0: the cache element directly in the waypoint,
// with a log whose type and finder must not be taken for the cache's.
const char kGpx10[] = R"(<?xml version="1.0" encoding="utf-8"?>
<gpx xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" version="1.0" creator="Groundspeak" xmlns="http://www.topografix.com/GPX/1/0">
  <name>Pocket Query</name>
  <wpt lat="47.51234" lon="8.25678">
    <time>2004-05-06T07:00:00Z</time>
    <name>GC1A2B</name>
    <sym>Geocache</sym>
    <groundspeak:cache id="1" available="True" archived="False" xmlns:groundspeak="http://www.groundspeak.com/cache/1/0/1">
      <groundspeak:name>Old Mill</groundspeak:name>
      <groundspeak:placed_by>Fox</groundspeak:placed_by>
      <groundspeak:owner id="7">fox_hunter</groundspeak:owner>
      <groundspeak:type>Traditional Cache</groundspeak:type>
      <groundspeak:container>Small</groundspeak:container>
      <groundspeak:logs>
        <groundspeak:log id="9">
          <groundspeak:type>Found it</groundspeak:type>
          <groundspeak:finder id="3">someone</groundspeak:finder>
        </groundspeak:log>
      </groundspeak:logs>
    </groundspeak:cache>
  </wpt>
  <wpt lat="47.5" lon="8.2">
    <name>PK1A2B</name>
    <type>Waypoint|Parking Area</type>
  </wpt>
</gpx>
)";

// The same cache in GPX 1.1: the cache element inside extensions, no owner
// (placed_by stands in), not available.
const char kGpx11[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="x" xmlns="http://www.topografix.com/GPX/1/1" xmlns:groundspeak="http://www.groundspeak.com/cache/1/0/1">
  <wpt lat="-33.8688" lon="151.2093">
    <time>2010-01-02T00:00:00</time>
    <name>GC2</name>
    <extensions>
      <groundspeak:cache available="False">
        <groundspeak:name>Harbour View</groundspeak:name>
        <groundspeak:placed_by>TeamBlue</groundspeak:placed_by>
        <groundspeak:type>Multi-cache</groundspeak:type>
        <groundspeak:container>Regular</groundspeak:container>
      </groundspeak:cache>
    </extensions>
  </wpt>
</gpx>
)";

struct TGpxCase {
  const char* name;
  std::string gpx;
  // Each line ends in CR LF and its bytes are Windows-1252; empty where no waypoint holds a cache.
  std::string lines;  // the list text
};

// Builds a waypoint named GC9 with one cache. What inner does not give comes out empty, and
// availability as "N", so a bare cache gives GC9, three empty fields, N, the coordinates, two
// empty fields and GC9 again.
std::string Cache(const std::string& wptAttributes, const std::string& inner) {
  return "<wpt " + wptAttributes + "><name>GC9</name><cache>" + inner + "</cache></wpt>";
}

class GpxCacheLines : public testing::TestWithParam<TGpxCase> {};

TEST_P(GpxCacheLines, GiveTheListLines) {
  const TGpxCase& c = GetParam();
  EXPECT_EQ(CacheListFromGpx(c.gpx, "q.gpx"), c.lines);
  // Fed one byte at a time, the reader gives the same lines.
  TGpxCacheReader reader("q.gpx");
  // One string takes the output of all calls, since a Feed can end anywhere in a waypoint and a
  // later one completes it.
  std::string lines;
  // The view points at a loop variable that is gone after the call, so the reader has to keep a
  // copy of any tag or text still unfinished.
  for (const char byte : c.gpx) reader.Feed(std::string_view(&byte, 1), lines);
  reader.Finish(lines);
  EXPECT_EQ(lines, c.lines);
}

// A waypoint without a cache element gives no line. Elements are known by their local name,
// whatever the prefix, and a missing available attribute counts as not available. A line break in
// a name becomes one blank, so the CR LF and the LF after the 1,500 quotes give two, and each
// quote is doubled, which makes 3,000. Characters with a Windows-1252 byte take it (U+20AC becomes
// 80 hex), the others become "?".
INSTANTIATE_TEST_SUITE_P(
    Fixtures, GpxCacheLines,
    testing::Values(
        TGpxCase{"Gpx10WithLogAndParking", kGpx10,
                 "\"GC1A2B\",\"Old Mill\",\"fox_hunter\",\"2004-05-06\",\"Y\",\"47.51234\",\"8.25678\","
                 "\"Traditional Cache\",\"Small\",\"GC1A2B\"\r\n"},
        TGpxCase{"Gpx11InExtensions", kGpx11,
                 "\"GC2\",\"Harbour View\",\"TeamBlue\",\"2010-01-02\",\"N\",\"-33.8688\",\"151.2093\","
                 "\"Multi-cache\",\"Regular\",\"GC2\"\r\n"},
        TGpxCase{"PrefixesEverywhere",
                 "<?xml version=\"1.0\"?>\n<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/0\" "
                 "xmlns:gs=\"http://www.groundspeak.com/cache/1/0\"><g:wpt lat=\"1.5\" lon=\"2.5\">"
                 "<g:name>GC3</g:name><gs:cache><gs:name>P</gs:name><gs:type>Event Cache</gs:type>"
                 "</gs:cache></g:wpt></g:gpx>",
                 "\"GC3\",\"P\",\"\",\"\",\"N\",\"1.5\",\"2.5\",\"Event Cache\",\"\",\"GC3\"\r\n"},
        TGpxCase{"NoNamespaceBomCrLf",
                 "\xEF\xBB\xBF<gpx>\r\n" + Cache("lat=\"1\" lon=\"2\"", "<name>a\r\nb</name>") + "\r\n</gpx>\r\n",
                 "\"GC9\",\"a b\",\"\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\"\r\n"},
        TGpxCase{"QuotesAndCommasStayOneField",
                 "<gpx>" + Cache("lat=\"1\" lon=\"2\"", "<name>Mill, &quot;old&quot; \"x\"</name>") + "</gpx>",
                 "\"GC9\",\"Mill, \"\"old\"\" \"\"x\"\"\",\"\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\"\r\n"},
        // U+00DC, U+20AC and U+0153 have bytes; U+4E00 and U+1F600 do not.
        TGpxCase{"Windows1252OrQuestionMark",
                 "<gpx>" + Cache("lat=\"1\" lon=\"2\"", "<name>\xC3\x9C \xE2\x82\xAC \xC5\x93 \xE4\xB8\x80 \xF0\x9F\x98\x80</name>") +
                     "</gpx>",
                 "\"GC9\",\"\xDC \x80 \x9C ? ?\",\"\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\"\r\n"},
        // The file's own texts of the coordinates: no number read and written again.
        TGpxCase{"CoordinateTextsUnchanged",
                 "<gpx>" + Cache("lon=\"8.2500000000000000001\" lat=\"-0.0\"", "") + "</gpx>",
                 "\"GC9\",\"\",\"\",\"\",\"N\",\"-0.0\",\"8.2500000000000000001\",\"\",\"\",\"GC9\"\r\n"},
        TGpxCase{"CharacterReferencesAndCdata",
                 "<gpx>" + Cache("lat=\"1\" lon=\"2\"", "<name>&#228;&#x4E00;<![CDATA[<&>]]></name>") + "</gpx>",
                 "\"GC9\",\"\xE4?<&>\",\"\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\"\r\n"},
        TGpxCase{"Windows1252Declared",
                 "<?xml version=\"1.0\" encoding=\"windows-1252\"?><gpx>" +
                     Cache("lat=\"1\" lon=\"2\"", "<name>\x80\xE4</name>") + "</gpx>",
                 "\"GC9\",\"\x80\xE4\",\"\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\"\r\n"},
        // A line longer than the writer's room on the stack: 1,500 double
        // quotes (each doubled) and line breaks, and a long owner.
        TGpxCase{"LongFieldsOfQuotesAndBreaks",
                 "<gpx>" + Cache("lat=\"1\" lon=\"2\"", "<name>" + std::string(1500, '"') + "\r\n\n" +
                                                         "</name><owner>" + std::string(700, 'o') + "</owner>") +
                     "</gpx>",
                 "\"GC9\",\"" + std::string(3000, '"') + "  \",\"" + std::string(700, 'o') +
                     "\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\"\r\n"},
        TGpxCase{"NoCachesNoLines", "<gpx><wpt lat=\"1\" lon=\"2\"><name>S1</name></wpt><trk/></gpx>", ""}),
    [](const testing::TestParamInfo<TGpxCase>& info) { return info.param.name; });

struct TGpxFaultCase {
  const char* name;
  std::string gpx;
  // Counted from 1; a break that ends the document opens no further line.
  long line;
  TGpxFault fault;
};

class GpxFaults : public testing::TestWithParam<TGpxFaultCase> {};

TEST_P(GpxFaults, AreRefusedWithTheLine) {
  const TGpxFaultCase& c = GetParam();
  // Whole, and one byte at a time (line breaks cut between pieces).
  for (const std::size_t piece : {c.gpx.size() + 1, std::size_t{1}}) {
    try {
      // A reader that has thrown is not used again: each piece size gets a new one.
      TGpxCacheReader reader("q.gpx");
      std::string lines;
      // With size + 1 as the step the loop runs once and substr stops at the text's end. With 1 a
      // CR and its LF arrive in two calls and must still count as one break.
      for (std::size_t at = 0; at < c.gpx.size(); at += piece) reader.Feed(std::string_view(c.gpx).substr(at, piece), lines);
      reader.Finish(lines);
      ADD_FAILURE() << "accepted";
    } catch (const EGpxError& e) {
      EXPECT_EQ(e.Line(), c.line) << "pieces of " << piece;
      EXPECT_EQ(static_cast<int>(e.Fault()), static_cast<int>(c.fault));
    }
  }
}

// Entities that would grow to 10^9 copies of "lol".
const char kBomb[] = R"(<?xml version="1.0"?>
<!DOCTYPE lolz [
 <!ENTITY lol "lol">
 <!ENTITY lol1 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
 <!ENTITY lol2 "&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;">
 <!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">
 <!ENTITY lol4 "&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;">
 <!ENTITY lol5 "&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;">
 <!ENTITY lol6 "&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;">
 <!ENTITY lol7 "&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;">
 <!ENTITY lol8 "&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;">
 <!ENTITY lol9 "&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;">
]>
<gpx><wpt lat="1" lon="2"><name>&lol9;</name><cache/></wpt></gpx>
)";

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GpxFaults,
    testing::Values(
        // Cut inside the second waypoint: the fault is where the file ends.
        TGpxFaultCase{"Truncated", std::string(kGpx10).substr(0, std::string(kGpx10).find("<type>Waypoint")), 24,
                      TGpxFault::EndsEarly},
        TGpxFaultCase{"TruncatedAfterCrLfAndLoneCr", "<gpx>\r\n<wpt>\r<name>\r\n", 3, TGpxFault::EndsEarly},
        TGpxFaultCase{"TruncatedInsideATag", "<gpx>\n<wpt lat=\"1\"\n lon=", 3, TGpxFault::EndsEarly},
        TGpxFaultCase{"EntityBomb", kBomb, 2, TGpxFault::DtdRefused},
        TGpxFaultCase{"TagMismatch", "<gpx>\n<wpt>\n</name>\n</gpx>", 3, TGpxFault::TagMismatch},
        TGpxFaultCase{"UndeclaredEntity", "<gpx>\n\n<name>&nbsp;</name></gpx>", 3, TGpxFault::UndefinedEntity},
        TGpxFaultCase{"ForbiddenCharacterReference", "<gpx>&#0;</gpx>", 1, TGpxFault::BadCharacterReference},
        TGpxFaultCase{"NotGpx", "<?xml version=\"1.0\"?>\n<kml><wpt/></kml>", 2, TGpxFault::NotGpx},
        TGpxFaultCase{"TextAfterTheRoot", "<gpx/>\n<gpx/>", 2, TGpxFault::TextAfterRoot},
        TGpxFaultCase{"BadUtf8", "<gpx>\n<name>\xFF</name></gpx>", 2, TGpxFault::InvalidCharacter},
        TGpxFaultCase{"UnknownEncoding", "<?xml version=\"1.0\" encoding=\"x-nothing\"?><gpx/>", 1,
                      TGpxFault::UnknownEncoding}),
    [](const testing::TestParamInfo<TGpxFaultCase>& info) { return info.param.name; });

// What any XML parser must take: the reader gives the lines, fed whole and
// one byte at a time, and the reader on expat takes the document too.
struct TWellFormedCase {
  const char* name;
  std::string gpx;
  std::string name1, lat, lon;  // fields 1, 5 and 6 of the one line
};

class GpxWellFormed : public testing::TestWithParam<TWellFormedCase> {};

TEST_P(GpxWellFormed, IsTaken) {
  const TWellFormedCase& c = GetParam();
  // Only the name and the coordinates differ between cases: none of the documents gives an owner,
  // date, availability, type or container.
  const std::string line = "\"GC9\",\"" + c.name1 + "\",\"\",\"\",\"N\",\"" + c.lat + "\",\"" + c.lon +
                           "\",\"\",\"\",\"GC9\"\r\n";
  EXPECT_EQ(CacheListFromGpx(c.gpx, "q.gpx"), line);
  TGpxCacheReader reader("q.gpx");
  std::string lines;
  for (const char byte : c.gpx) reader.Feed(std::string_view(&byte, 1), lines);
  reader.Finish(lines);
  EXPECT_EQ(lines, line);
  // The reader on expat is a second opinion: both must give the same bytes, so a change to what
  // one accepts or writes needs the other.
  EXPECT_EQ(CacheListFromGpxByExpat(c.gpx, "q.gpx"), line);
}

// Attributes follow XML's normalisation: a literal tab or line break in lat becomes a blank, while
// the tab written as &#9; in lon stays a tab. In a name, though, &#13;&#10; gives two blanks, one
// for each character. x:lat="3" is not taken for lat. Byte 80 hex under ISO-8859-1 is a control
// character without a Windows-1252 byte and gives "?". In ]a]]b the brackets are plain text,
// because only ]]> is forbidden there.
INSTANTIATE_TEST_SUITE_P(
    Documents, GpxWellFormed,
    testing::Values(
        TWellFormedCase{"AttributesNormalised",
                        "<gpx><wpt lon='&#9;8&#x2E;25 ' lat=\"\t47.5\r\n1\r2\n\"><name>GC9</name><cache/></wpt></gpx>",
                        "", " 47.5 1 2 ", "\t8.25 "},
        TWellFormedCase{"LineBreaksInTextOneBlankEach",
                        "<gpx><wpt lat=\"1\" lon=\"2\"><name>GC9</name><cache><name>a\r\nb\rc\nd&#13;&#10;e"
                        "<![CDATA[\r\nf]]></name></cache></wpt></gpx>",
                        "a b c d  e f", "1", "2"},
        TWellFormedCase{"CommentsAndInstructionsEverywhere",
                        "<?xml version='1.1' encoding='UTF-8' standalone='no' ?><!----><?a?>\n<gpx><!-- <wpt> - -->"
                        "<?xml-stylesheet href=\"x\"?><wpt lat=\"1\" lon=\"2\" ><name >GC9</name  ><cache><name>a"
                        "<!-- b -->c<?p q?>d</name></cache></wpt ></gpx><!-- end --><?end?>\n",
                        "acd", "1", "2"},
        TWellFormedCase{"NamesBeyondAscii",
                        "<gpx><wpt lat=\"1\" lon=\"2\" \xC3\xA9t\xC3\xA9=\"\xF0\x9F\x98\x80\"><\xE4\xB8\x80:name>x"
                        "</\xE4\xB8\x80:name><name>GC9</name><cache><name>\xC3\x9C</name></cache></wpt></gpx>",
                        "\xDC", "1", "2"},
        TWellFormedCase{"TextAroundCdataAndBrackets",
                        "<gpx><wpt lat=\"1\" lon=\"2\"><name>GC9</name><cache><name>]a]]b<![CDATA[]]]]><![CDATA[>"
                        "]]></name></cache></wpt></gpx>",
                        "]a]]b]]>", "1", "2"},
        TWellFormedCase{"Latin1Declared",
                        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gpx><wpt lat=\"1\" lon=\"2\"><name>GC9</name>"
                        "<cache><name>\xE4\x80</name></cache></wpt></gpx>",
                        "\xE4?", "1", "2"},
        TWellFormedCase{"ManyAttributes",
                        "<gpx><wpt a=\"\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" g=\"\" h=\"\" lat=\"1\" lon=\"2\" x:lat=\"3\">"
                        "<name>GC9</name><cache/></wpt></gpx>",
                        "", "1", "2"}),
    [](const testing::TestParamInfo<TWellFormedCase>& info) { return info.param.name; });

// What any XML parser must refuse, on the second line; the reader on expat
// refuses it too.
struct TMalformedCase {
  const char* name;
  std::string second;  // the second line, after "<gpx>\n"
  TGpxFault fault;
};

class GpxMalformed : public testing::TestWithParam<TMalformedCase> {};

TEST_P(GpxMalformed, IsRefusedWhereItIs) {
  const TMalformedCase& c = GetParam();
  // The root is already open when the case comes, so these are faults in content, and the closing
  // tag follows, so none of them is a mere early end.
  const std::string gpx = "<gpx>\n" + c.second + "\n</gpx>\n";
  try {
    CacheListFromGpx(gpx, "q.gpx");
    ADD_FAILURE() << "accepted";
  } catch (const EGpxError& e) {
    EXPECT_EQ(e.Line(), 2);
    EXPECT_EQ(static_cast<int>(e.Fault()), static_cast<int>(c.fault));
  }
  // Here the type of the exception is enough: line and fault of the reader on expat are not
  // compared.
  EXPECT_THROW(CacheListFromGpxByExpat(gpx, "q.gpx"), EGpxError);
}

// A reference is judged by what is wrong with it: &#; is not formed right and gives
// InvalidCharacter, while &#xD800; and &#1114112; are well formed but name no allowed character
// and give BadCharacterReference. 1114112 is 110000 hex, one past the last code point, and the
// bytes F4 90 80 80 encode the same value. C0 AF is a two-byte form of "/", for which UTF-8 allows
// one byte only. DuplicateAmongMany has ten attributes, and the tenth repeats the fifth.
INSTANTIATE_TEST_SUITE_P(
    Documents, GpxMalformed,
    testing::Values(
        TMalformedCase{"DoubleHyphenInComment", "<!-- a -- b -->", TGpxFault::NotWellFormed},
        TMalformedCase{"CommentEndingInHyphen", "<!-- a --->", TGpxFault::NotWellFormed},
        TMalformedCase{"CdataEndInText", "<name>a]]>b</name>", TGpxFault::NotWellFormed},
        // The same in texts that a cache's fields take (scanned apart from the rest).
        TMalformedCase{"CdataEndInTakenText", "<wpt><name>GC9</name><cache><name>a]]>b</name></cache></wpt>",
                       TGpxFault::NotWellFormed},
        TMalformedCase{"ControlInTakenText", "<wpt><name>GC9</name><cache><name>a\x01</name></cache></wpt>",
                       TGpxFault::InvalidCharacter},
        TMalformedCase{"LessThanInAttribute", "<wpt lat=\"<\"/>", TGpxFault::InvalidCharacter},
        TMalformedCase{"UnquotedAttribute", "<wpt lat=1/>", TGpxFault::InvalidCharacter},
        TMalformedCase{"NoBlankBetweenAttributes", "<wpt lat=\"1\"lon=\"2\"/>", TGpxFault::InvalidCharacter},
        TMalformedCase{"DuplicateAttribute", "<wpt lat=\"1\" lon=\"2\" lat='1'/>", TGpxFault::DuplicateAttribute},
        TMalformedCase{"DuplicateAmongMany", "<w a='' b='' c='' d='' e='' f='' g='' h='' i='' e=''/>",
                       TGpxFault::DuplicateAttribute},
        TMalformedCase{"NameStartingWithDigit", "<1wpt/>", TGpxFault::InvalidCharacter},
        TMalformedCase{"OverlongUtf8", "<name>\xC0\xAF</name>", TGpxFault::InvalidCharacter},
        TMalformedCase{"SurrogateUtf8", "<name>\xED\xA0\x80</name>", TGpxFault::InvalidCharacter},
        TMalformedCase{"NonCharacterFFFE", "<name>\xEF\xBF\xBE</name>", TGpxFault::InvalidCharacter},
        TMalformedCase{"AboveUnicode", "<name>\xF4\x90\x80\x80</name>", TGpxFault::InvalidCharacter},
        TMalformedCase{"ControlCharacter", "<name>\x01</name>", TGpxFault::InvalidCharacter},
        TMalformedCase{"ControlInAttribute", "<wpt lat=\"\x1F\"/>", TGpxFault::InvalidCharacter},
        TMalformedCase{"SurrogateReference", "<name>&#xD800;</name>", TGpxFault::BadCharacterReference},
        TMalformedCase{"ReferenceAboveUnicode", "<name>&#1114112;</name>", TGpxFault::BadCharacterReference},
        TMalformedCase{"ReferenceWithoutDigits", "<name>&#;</name>", TGpxFault::InvalidCharacter},
        TMalformedCase{"AmpersandAlone", "<name>a & b</name>", TGpxFault::InvalidCharacter},
        TMalformedCase{"UndeclaredEntityInAttribute", "<wpt lat=\"&nbsp;\"/>", TGpxFault::UndefinedEntity},
        TMalformedCase{"DeclarationInContent", "<?xml version=\"1.0\"?>", TGpxFault::BadDeclaration},
        TMalformedCase{"DoctypeInContent", "<!DOCTYPE gpx>", TGpxFault::NotWellFormed},
        TMalformedCase{"EndTagOfAnother", "<wpt></wptx>", TGpxFault::TagMismatch}),
    [](const testing::TestParamInfo<TMalformedCase>& info) { return info.param.name; });

// Faults of the document's start and end, with the line where each lies.
TEST(GpxMalformedDocument, IsRefusedWhereItIs) {
  const struct {
    std::string gpx;
    long line;
    TGpxFault fault;
  } cases[] = {
      {"\n <?xml version=\"1.0\"?><gpx/>", 2, TGpxFault::BadDeclaration},
      {"<?xml version=\"1 0\"?><gpx/>", 1, TGpxFault::BadDeclaration},
      {"<?xml encoding=\"UTF-8\"?><gpx/>", 1, TGpxFault::BadDeclaration},
      {"\xFF\xFE<\0g\0p\0x\0/\0>\0", 1, TGpxFault::UnknownEncoding},
      {"<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<gpx>\xE4</gpx>", 2, TGpxFault::InvalidCharacter},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gpx/>", 1, TGpxFault::UnknownEncoding},
      {"x\n<gpx/>", 1, TGpxFault::NotWellFormed},
      {"<gpx/>\n<!DOCTYPE gpx>", 2, TGpxFault::TextAfterRoot},
      {"<gpx/>\nx", 2, TGpxFault::TextAfterRoot},
      {"<gpx><![CDATA[\n\n", 2, TGpxFault::EndsEarly},
      {"<gpx><!-- \nx", 2, TGpxFault::EndsEarly},
      {"<gpx>\xC3", 1, TGpxFault::EndsEarly},
  };
  for (const auto& c : cases) {
    try {
      CacheListFromGpx(c.gpx, "q.gpx");
      // The cases carry no name, so the document itself tells which one failed.
      ADD_FAILURE() << c.gpx << ": accepted";
    } catch (const EGpxError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.gpx;
      EXPECT_EQ(static_cast<int>(e.Fault()), static_cast<int>(c.fault)) << c.gpx;
    }
  }
}

// The declaration's version is read as expat reads it, so that both readers
// take and refuse the same files: letters, digits, ".", "_" and "-", or none.
TEST(GpxDeclaration, VersionIsTakenAsExpatTakesIt) {
  const struct {
    const char* version;
    bool taken;
  } cases[] = {{"1.0", true}, {"", true}, {"2.x-Y_z", true}, {"1:0", false}, {"1 0", false}, {"1/0", false}};
  const std::string line = "\"GC9\",\"\",\"\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\"\r\n";
  for (const auto& c : cases) {
    const std::string gpx = std::string("<?xml version=\"") + c.version +
                            "\"?>\n<gpx><wpt lat=\"1\" lon=\"2\"><name>GC9</name><cache/></wpt></gpx>";
    if (c.taken) {
      EXPECT_EQ(CacheListFromGpx(gpx, "q.gpx"), line) << c.version;
      EXPECT_EQ(CacheListFromGpxByExpat(gpx, "q.gpx"), line) << c.version;
      continue;
    }
    try {
      CacheListFromGpx(gpx, "q.gpx");
      ADD_FAILURE() << c.version << ": accepted";
    } catch (const EGpxError& e) {
      EXPECT_EQ(e.Line(), 1) << c.version;
      EXPECT_EQ(static_cast<int>(e.Fault()), static_cast<int>(TGpxFault::BadDeclaration)) << c.version;
    }
    EXPECT_THROW(CacheListFromGpxByExpat(gpx, "q.gpx"), EGpxError) << c.version;
  }
}

// A comment of several megabytes, fed in small pieces, is scanned in time
// that grows with its length (not with its square): the piece count here
// would take minutes the other way.
TEST(GpxLongConstructs, AreScannedOnce) {
  const std::string comment = "<!--" + std::string(8 << 20, 'x') + "-->";
  const std::string gpx = "<gpx>" + comment + Cache("lat=\"1\" lon=\"2\"", "") + "</gpx>";
  TGpxCacheReader reader("q.gpx");
  std::string lines;
  // These are about 16,385 pieces; a scan that began again at "<!--" with each one would read some
  // 69 GB in all. No clock is read here, so such a change shows only as a test that takes very
  // long.
  for (std::size_t at = 0; at < gpx.size(); at += 512) reader.Feed(std::string_view(gpx).substr(at, 512), lines);
  reader.Finish(lines);
  EXPECT_EQ(lines, "\"GC9\",\"\",\"\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\"\r\n");
}

// What reading a document gave: its lines, or its fault and the fault's line.
struct TGpxOutcome {
  std::string lines;
  long line = 0;
  // -1 means no fault; a fault's enumerator is stored as int, and ExpectSame takes a value below 0
  // as success.
  int fault = -1;
};

void ExpectSame(const TGpxOutcome& got, const TGpxOutcome& want, const std::string& how) {
  EXPECT_EQ(got.fault, want.fault) << how;
  EXPECT_EQ(got.line, want.line) << how;
  // Lines count only without a fault. ReadWhole has none to give once the call threw, while
  // ReadInParts may already hold some from earlier parts.
  EXPECT_EQ(got.fault < 0 ? got.lines : "", want.fault < 0 ? want.lines : "") << how;
}

// The document's bytes up to the first cut fed as they come, each stretch
// from a cut to the next scanned on its own on the guess that root is open
// there.
TGpxOutcome ReadInParts(const std::string& gpx, const std::vector<std::size_t>& cuts, const std::string& root) {
  // cuts must not be empty and must ascend: the first one bounds the Feed, and the distance to the
  // next is a part's size. A cut at 0 feeds nothing and one at gpx.size() makes an empty part;
  // both are allowed.
  TGpxOutcome out;
  try {
    TGpxCacheReader reader("q.gpx");
    reader.Feed(std::string_view(gpx).substr(0, cuts.front()), out.lines);
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      const std::size_t end = i + 1 < cuts.size() ? cuts[i + 1] : gpx.size();
      std::vector<char> bytes(gpx.begin() + static_cast<long>(cuts[i]), gpx.begin() + static_cast<long>(end));
      bytes.push_back('#');  // beyond the part: never read
      // Taken from the cuts and not from bytes.size(), which counts the '#' too.
      const std::size_t size = end - cuts[i];
      // The second string starts with old text, which must not reach the output. Parts have to be
      // taken in document order, because each goes on from the reader's state after the one
      // before, and that state decides whether the guess of root holds.
      reader.TakePart(TGpxPart({std::move(bytes), "stale lines"}, size, root, "q.gpx"), out.lines);
    }
    // Needed after the last part as after the last Feed, or a document that stops inside an
    // element would pass.
    reader.Finish(out.lines);
  } catch (const EGpxError& e) {
    // The line is counted from the start of the document, even when the fault lies in a part
    // scanned by itself.
    out.line = e.Line();
    out.fault = static_cast<int>(e.Fault());
  }
  return out;
}

// The reference for the parts. On a fault lines stays empty, since the assignment does not happen
// when the call throws.
TGpxOutcome ReadWhole(const std::string& gpx) {
  TGpxOutcome out;
  try {
    out.lines = CacheListFromGpx(gpx, "q.gpx");
  } catch (const EGpxError& e) {
    out.line = e.Line();
    out.fault = static_cast<int>(e.Fault());
  }
  return out;
}

// Documents cut where parts would begin, and where the guess fails.
const std::vector<std::pair<const char*, std::string>> kCutDocuments = {
    {"Gpx10", kGpx10},
    {"Gpx11CrLf", [] {
       // Writes each LF of kGpx11 as CR LF, so that a cut can also fall between the two bytes of
       // one break.
       std::string crlf;
       for (const char c : std::string(kGpx11)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
       return crlf;
     }()},
    // A waypoint's tag in a comment, in CDATA, in a processing instruction
    // and in a cache's text.
    {"WaypointTagsThatAreNoTags",
     "<gpx>\n<!-- <wpt lat=\"9\" lon=\"9\"> -->\n" + Cache("lat=\"1\" lon=\"2\"", "<name><![CDATA[a\n<wpt x]]></name>") +
         "\n<?pi <wpt ?>\n" + Cache("lat=\"3\" lon=\"4\"", "<groundspeak:cache><groundspeak:name>&lt;wpt\r\n"
                                                     "<wpt>x</wpt></groundspeak:name></groundspeak:cache>") +
         "\n</gpx>\n"},
    // A prefixed root, the prefix declared again on a waypoint.
    {"PrefixesRedeclared",
     "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/0\">\r\n<g:wpt lat=\"1\" lon=\"2\" xmlns:g=\"urn:other\">"
     "<g:name>GC1</g:name><cache><name>N</name></cache></g:wpt>\r\n<wpt lat=\"5\" lon=\"6\"><name>GC2</name>"
     "<x:cache xmlns:x=\"urn:x\"/></wpt>\r\n</g:gpx>"},
    // Faults after a cut, across cuts, at the end.
    {"FaultInALaterWaypoint",
     "<gpx>\n" + Cache("lat=\"1\" lon=\"2\"", "") + "\n" + Cache("lat=\"3\" lon=\"4\"", "<name>a\n&bad;</name>") +
         "\n</gpx>"},
    {"WaypointLeftOpen", "<gpx>\n<wpt lat=\"1\">\n<name>A</name>\n<wpt lat=\"2\"><name>B</name></wpt>\n</gpx>\n"},
    {"EndsInsideAWaypoint", "<gpx>\r\n" + Cache("lat=\"1\" lon=\"2\"", "") + "\r\n<wpt lat=\"3\">\r\n"},
    {"TextAfterTheRoot", "<gpx>\n" + Cache("lat=\"1\" lon=\"2\"", "") + "\n</gpx>\n<wpt>\n"},
    {"CrLfAtACut", "<gpx>\r\n<wpt lat=\"1\" lon=\"2\">\r\n<name>A</name><cache/></wpt>\r\n<wpt>\r\n<bad x=1/></wpt></gpx>"},
};

// Parts scanned on their own give the lines and faults of one scan, cut at
// every waypoint's tag or anywhere at all, whether the guess holds or not.
TEST(GpxParts, GiveWhatOneScanGives) {
  for (const auto& [name, gpx] : kCutDocuments) {
    const TGpxOutcome whole = ReadWhole(gpx);
    std::vector<std::size_t> tags;
    // Looks for "wpt" behind "<" or ":" and goes back to the "<", so <g:wpt is cut before its
    // prefix. </wpt> and &lt;wpt are passed over because of the character before them. Tags inside
    // comments and CDATA are cut too, and there the guess that the root is open fails.
    for (std::size_t at = gpx.find("wpt"); at != std::string::npos; at = gpx.find("wpt", at + 1))
      if (at > 0 && (gpx[at - 1] == '<' || gpx[at - 1] == ':')) tags.push_back(gpx.rfind('<', at));
    // ReadInParts reads cuts.front(), so at least one cut is needed.
    ASSERT_FALSE(tags.empty()) << name;
    const std::string root = gpx.rfind("<g:gpx", 0) == 0 ? "g:gpx" : "gpx";
    // No document here has "other" as its root, so with it the parts are scanned on a wrong guess
    // and the reader still has to reach the same outcome.
    for (const std::string& guess : {root, std::string("other")}) {
      ExpectSame(ReadInParts(gpx, tags, guess), whole, std::string(name) + " cut at every waypoint, root " + guess);
      // Runs from 0, where everything is one part, to gpx.size(), where the part is empty, so cuts
      // also fall inside tags, references and CR LF.
      for (std::size_t at = 0; at <= gpx.size(); ++at)
        ExpectSame(ReadInParts(gpx, {at}, guess), whole, std::string(name) + " cut at " + std::to_string(at));
      // Two neighbouring cuts leave a part of one byte between them, the shortest that is not
      // empty.
      for (std::size_t at = 1; at < gpx.size(); ++at)
        ExpectSame(ReadInParts(gpx, {at - 1, at}, guess), whole, std::string(name) + " one byte at " + std::to_string(at));
    }
  }
}

// The guess is taken where it holds: a fault inside a part is told with the
// line the whole document gives it, past breaks of every kind before it.
TEST(GpxParts, TellAFaultsLineAcrossParts) {
  const std::string gpx = "<gpx>\r\n\r" + Cache("lat=\"1\" lon=\"2\"", "") + "\n\r\n" +
                          Cache("lat=\"1\" lon=\"2\"", "\n<name>\r\n&#0;</name>") + "</gpx>";
  const std::size_t second = gpx.rfind("<wpt");
  const TGpxOutcome got = ReadInParts(gpx, {gpx.find("<wpt"), second}, "gpx");
  EXPECT_EQ(got.fault, static_cast<int>(TGpxFault::BadCharacterReference));
  EXPECT_EQ(got.line, 7);
  ExpectSame(got, ReadWhole(gpx), "whole");
}

TEST(GpxError, NamesFileLineAndFaultInGerman) {
  try {
    CacheListFromGpx("<gpx>\n<wpt>", "caches.gpx");
    FAIL() << "accepted";
  } catch (const EGpxError& e) {
    // The text for the box ends in a full stop, the plain Message does not. The file name is the
    // one passed in.
    EXPECT_EQ(ErrorBoxText(e.DisplayMessage()), "GPX-Datei caches.gpx ist fehlerhaft in Zeile 2: die Datei endet vorzeitig.");
    EXPECT_EQ(e.Message(), "GPX-Datei caches.gpx ist fehlerhaft in Zeile 2: die Datei endet vorzeitig");
  }
}

struct TStartCase {
  const char* name;
  std::string head;
  // Undecided asks for more bytes: nothing so far rules GPX in or out.
  TGpxStart start;
};

class GpxStarts : public testing::TestWithParam<TStartCase> {};

TEST_P(GpxStarts, AreToldByContent) {
  EXPECT_EQ(static_cast<int>(GpxStartOf(GetParam().head)), static_cast<int>(GetParam().start));
}

// Read a byte at a time, the answer is Undecided until it is the whole head's,
// and the blanks already passed are not looked at again.
TEST_P(GpxStarts, AreToldAlikeAsTheHeadGrows) {
  const std::string& head = GetParam().head;
  // Lives across the calls, so that each one can go on from the place the last one reached in the
  // leading blanks.
  std::size_t lead = 0;
  TGpxStart start = TGpxStart::Undecided;
  std::size_t n = 0;
  while (start == TGpxStart::Undecided && n < head.size()) start = GpxStartOf(std::string_view(head).substr(0, ++n), lead);
  // An early answer must already be the final one, as more bytes may not overturn it.
  EXPECT_EQ(static_cast<int>(start), static_cast<int>(GetParam().start));
  // A fresh call on the same bytes, without lead, has to agree: the carried position saves work
  // and changes no answer.
  EXPECT_EQ(static_cast<int>(GpxStartOf(std::string_view(head).substr(0, n))), static_cast<int>(start));
}

// The root's name has to be complete. <gpx is Undecided, for it may go on to <gpx> (Yes) or
// <gpxdata> (No), and so is <gpxx, which could be a prefix before a colon. <?xml needs a blank
// after it, so <?xml-stylesheet is No. Blanks and a UTF-8 byte order mark in front are skipped,
// and a mark of which only two bytes have come leaves the answer open.
INSTANTIATE_TEST_SUITE_P(
    Heads, GpxStarts,
    testing::Values(TStartCase{"Declaration", "<?xml version=\"1.0\"?>", TGpxStart::Yes},
                    TStartCase{"BomBlanksDeclaration", "\xEF\xBB\xBF \r\n\t<?xml version", TGpxStart::Yes},
                    TStartCase{"GpxRoot", "<gpx version=\"1.1\">", TGpxStart::Yes},
                    TStartCase{"GpxRootClosed", "<gpx>", TGpxStart::Yes},
                    TStartCase{"PrefixedRoot", "\n<g:gpx xmlns:g=\"u\">", TGpxStart::Yes},
                    TStartCase{"CacheLine", "GC1,\"Mill\",x,x,x,47.5,8.25,Trad,Small,GC1", TGpxStart::No},
                    TStartCase{"QuotedCacheLine", "\"GC1\",\"<?xml \"", TGpxStart::No},
                    TStartCase{"OtherRoot", "<gpxdata>", TGpxStart::No},
                    TStartCase{"ProcessingInstruction", "<?xml-stylesheet href=\"a\"?>", TGpxStart::No},
                    TStartCase{"Utf16Mark", "\xFF\xFE<\0g\0", TGpxStart::No},
                    TStartCase{"Empty", "", TGpxStart::Undecided},
                    TStartCase{"OnlyBlanks", "\xEF\xBB\xBF  \r\n", TGpxStart::Undecided},
                    TStartCase{"HalfAMark", "\xEF\xBB", TGpxStart::Undecided},
                    TStartCase{"HalfADeclaration", "  <?xm", TGpxStart::Undecided},
                    TStartCase{"HalfAPrefix", "<gpxx", TGpxStart::Undecided},
                    TStartCase{"GpxNameCut", "<gpx", TGpxStart::Undecided}),
    [](const testing::TestParamInfo<TStartCase>& info) { return info.param.name; });

// The vector counts (16 and 32 bytes at a time, their sums taken every 255
// blocks) against the count byte by byte, on texts of CR, LF and other bytes
// whose lengths and starts cross every block edge and the 255-block limit.
TEST(XmlLineBreaks, AreCountedAsXmlCountsThem) {
  std::mt19937 random(15);
  // A CR counts unless an LF follows it within the range; a CR as the last byte counts even when
  // the byte behind the range is an LF. So "\r\n" gives 1 for its first byte alone and 1 for both.
  const auto byteByByte = [](const std::string& s, std::size_t from, std::size_t to) {
    long breaks = 0;
    for (std::size_t i = from; i < to; ++i)
      breaks += s[i] == '\n' || (s[i] == '\r' && (i + 1 == to || s[i + 1] != '\n'));
    return breaks;
  };
  // The mix goes from breaks alone to two in nine letters. The text of only CR is the extreme:
  // each byte position adds 1 per block, so after 255 blocks a byte-wide sum stands at 255, its
  // greatest value.
  for (const char* alphabet : {"\r\n", "\r\na", "\r\naaaaaaa", "\r"}) {
    const std::size_t letters = std::char_traits<char>::length(alphabet);
    // Just long enough: the largest start and size, 33 + 8967, end at 9000.
    std::string text(9000, ' ');
    for (char& c : text) c = alphabet[random() % letters];
    for (std::size_t from : {0, 1, 15, 31, 33}) {
      // 0 gives an empty range. 255 * 32 = 8160 fills the limit of 32-byte blocks exactly, and 33
      // more bytes add one block past it and a single byte left over.
      for (std::size_t size : {0, 1, 16, 17, 32, 33, 34, 64, 65, 255 * 32, 255 * 32 + 33, 8190, 8967}) {
        ASSERT_EQ(xml::CountLineBreaks(text.data() + from, text.data() + from + size), byteByByte(text, from, from + size))
            << alphabet << " from " << from << " size " << size;
      }
    }
  }
}

}  // namespace
}  // namespace tarvik
