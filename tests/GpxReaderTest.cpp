/*
 * Feeds GPX documents to TGpxCacheReader and compares the result with the expected list text or
 * with the line and kind of the EGpxError it throws. Most tests are tables: a row struct, a
 * parameterised fixture, one test body and an instantiation whose rows name the tests. Several
 * bodies run a document both whole and in one-byte pieces, since the answer must not depend on
 * where the input is cut. The definitions of expat's entry points at the top stand before the
 * library's own and share three counters with the one test that watches them. The last group
 * checks InputKindOf, which tells from a file's first bytes what it holds.
 */
#include <dlfcn.h>
#include <expat.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "convert/SplitCacheLine.h"
#include "inputs/GpxCacheReader.h"
#include "inputs/InputKind.h"
#include "platform/Exceptions.h"
#include "tests/support/GpxLines.h"

// The parser's entry points as the reader calls them, watched while
// watchParser is on and passed on to the parser's own: the bytes handed to
// it, and whether its reparse deferral was turned off. With the deferral, the
// parser looks at a construct that a piece leaves unfinished again only once
// the bytes held have doubled; without it, on every piece, so that a
// construct fed in k pieces is scanned about k / 2 times.
namespace {
// While this is false the entry points below only forward their calls, so the other tests run on
// expat as it is. The test that turns it on also zeroes the two counters first and turns it off
// again before it compares.
bool watchParser = false;
// Sum of the len arguments of XML_ParseBuffer and XML_Parse together, so the figure is the same
// whichever of the two the reader uses. A byte handed over twice counts twice.
std::size_t bytesHandedToParser = 0;
int deferralTurnedOff = 0;

// Finds the definition of name that comes after this program's own in the loader's search order,
// which is expat's. A plain lookup by name would find the wrapper itself, and the wrapper would
// then call itself without end. F must be the exact pointer type of the function, calling
// convention included, because the cast checks nothing.
template <typename F>
F ParserOwn(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" {
// Name, linkage and signature have to match the declaration in expat.h exactly. Only then does the
// reader's call bind to this definition instead of the library's.
enum XML_Status XMLCALL XML_ParseBuffer(XML_Parser parser, int len, int isFinal) {
  // A static local is set on the first call only, so dlsym runs once and not for each piece of
  // input.
  static const auto own = ParserOwn<enum XML_Status(XMLCALL*)(XML_Parser, int, int)>("XML_ParseBuffer");
  // Counted before the call and whatever its outcome, so the sum says what was handed over, not
  // what was parsed well. A closing call with len 0 adds nothing.
  if (watchParser) bytesHandedToParser += static_cast<std::size_t>(len);
  return own(parser, len, isFinal);
}
enum XML_Status XMLCALL XML_Parse(XML_Parser parser, const char* s, int len, int isFinal) {
  static const auto own = ParserOwn<enum XML_Status(XMLCALL*)(XML_Parser, const char*, int, int)>("XML_Parse");
  // Counts into the same sum as XML_ParseBuffer. expat's own XML_Parse may work through its
  // internal buffer, but a call that stays inside the library does not add to what the reader
  // handed over unless it is bound to the wrapper above.
  if (watchParser) bytesHandedToParser += static_cast<std::size_t>(len);
  return own(parser, s, len, isFinal);
}
// A turn-off while watched is counted and not passed on: the test fails
// at once instead of after the minute the rescans take.
XML_Bool XMLCALL XML_SetReparseDeferralEnabled(XML_Parser parser, XML_Bool enabled) {
  static const auto own = ParserOwn<XML_Bool(XMLCALL*)(XML_Parser, XML_Bool)>("XML_SetReparseDeferralEnabled");
  if (watchParser && !enabled) {
    ++deferralTurnedOff;
    // XML_TRUE is expat's answer for a setting it accepted, so the caller carries on as if the
    // deferral were off while the parser still has it on.
    return XML_TRUE;
  }
  return own(parser, enabled);
}
}

namespace tarvik {
namespace {

using testing_support::CacheListFromGpx;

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

// One document and the complete text expected for it. Both are std::string because rows are put
// together from pieces and hold bytes outside ASCII; the name becomes part of the test's name, so
// it must be unique in its table and made of letters and digits.
struct TGpxCase {
  const char* name;
  std::string gpx;
  std::string lines;  // the list text
};

// Builds a waypoint with the code GC9, which the expected lines show in fields 0 and 9. The
// attributes and the inner markup go in unescaped, so a row can put entities, CDATA or raw bytes
// there. A name inside inner belongs to the cache and lands in field 1, not in the code.
std::string Cache(const std::string& wptAttributes, const std::string& inner) {
  return "<wpt " + wptAttributes + "><name>GC9</name><cache>" + inner + "</cache></wpt>";
}

// Holds no state of its own; it ties the test body to the row type. The instantiation below has to
// repeat this class name for the rows to run.
class GpxCacheLines : public testing::TestWithParam<TGpxCase> {};

TEST_P(GpxCacheLines, GiveTheListLines) {
  const TGpxCase& c = GetParam();
  EXPECT_EQ(CacheListFromGpx(c.gpx, "q.gpx"), c.lines);
  // Fed one byte at a time, the reader gives the same lines.
  TGpxCacheReader reader("q.gpx");
  std::string lines;
  // The view points at the loop's own copy of one byte, which is gone after the pass, so this also
  // requires Feed to be done with its input when it returns. Lines are appended to the same string
  // from call to call.
  for (const char byte : c.gpx) reader.Feed(std::string_view(&byte, 1), lines);
  // Only Finish tells the reader that no more bytes follow. It must come after the last Feed, and
  // whatever it adds goes to the same string before the comparison.
  reader.Finish(lines);
  EXPECT_EQ(lines, c.lines);
}

// An expected line has 16 quoted fields counted from 0: code, name, owner, date, Y or N, latitude,
// longitude, type, container, code again, Cache or Waypoint, status, found, difficulty, terrain,
// parent. In the first row the owner fox_hunter wins over placed_by Fox, and the time
// 2004-05-06T07:00:00Z is cut to its date. PK1A2B has no cache element: its type is what follows
// the bar in "Waypoint|Parking Area", and its parent GC1A2B is its own code with the first two
// letters replaced by GC.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, GpxCacheLines,
    testing::Values(
        TGpxCase{"Gpx10WithLogAndParking", kGpx10,
                 "\"GC1A2B\",\"Old Mill\",\"fox_hunter\",\"2004-05-06\",\"Y\",\"47.51234\",\"8.25678\","
                 "\"Traditional Cache\",\"Small\",\"GC1A2B\",\"Cache\",\"Available\",\"\",\"\",\"\",\"\"\r\n"
                 "\"PK1A2B\",\"PK1A2B\",\"\",\"\",\"Y\",\"47.5\",\"8.2\",\"Parking Area\",\"\",\"PK1A2B\",\"Waypoint\","
                 "\"\",\"\",\"\",\"\",\"GC1A2B\"\r\n"},
        TGpxCase{"Gpx11InExtensions", kGpx11,
                 "\"GC2\",\"Harbour View\",\"TeamBlue\",\"2010-01-02\",\"N\",\"-33.8688\",\"151.2093\","
                 "\"Multi-cache\",\"Regular\",\"GC2\",\"Cache\",\"Disabled\",\"\",\"\",\"\",\"\"\r\n"},
        TGpxCase{"PrefixesEverywhere",
                 "<?xml version=\"1.0\"?>\n<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/0\" "
                 "xmlns:gs=\"http://www.groundspeak.com/cache/1/0\"><g:wpt lat=\"1.5\" lon=\"2.5\">"
                 "<g:name>GC3</g:name><gs:cache><gs:name>P</gs:name><gs:type>Event Cache</gs:type>"
                 "</gs:cache></g:wpt></g:gpx>",
                 "\"GC3\",\"P\",\"\",\"\",\"N\",\"1.5\",\"2.5\",\"Event "
                 "Cache\",\"\",\"GC3\",\"Cache\",\"Available\",\"\",\"\",\"\",\"\"\r\n"},
        TGpxCase{"NoNamespaceBomCrLf",
                 "\xEF\xBB\xBF<gpx>\r\n" + Cache("lat=\"1\" lon=\"2\"", "<name>a\r\nb</name>") + "\r\n</gpx>\r\n",
                 "\"GC9\",\"a "
                 "b\",\"\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\",\"Cache\",\"Available\",\"\",\"\",\"\",\"\"\r\n"},
        TGpxCase{"QuotesAndCommasStayOneField",
                 "<gpx>" + Cache("lat=\"1\" lon=\"2\"", "<name>Mill, &quot;old&quot; \"x\"</name>") + "</gpx>",
                 "\"GC9\",\"Mill, \"\"old\"\" "
                 "\"\"x\"\"\",\"\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\",\"Cache\",\"Available\",\"\",\"\",\"\","
                 "\"\"\r\n"},
        // U+00DC, U+20AC and U+0153 have bytes; U+4E00 and U+1F600 do not.
        TGpxCase{"Windows1252OrQuestionMark",
                 "<gpx>" +
                     Cache("lat=\"1\" lon=\"2\"",
                           "<name>\xC3\x9C \xE2\x82\xAC \xC5\x93 \xE4\xB8\x80 \xF0\x9F\x98\x80</name>") +
                     "</gpx>",
                 "\"GC9\",\"\xDC \x80 \x9C ? "
                 "?\",\"\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\",\"Cache\",\"Available\",\"\",\"\",\"\",\"\"\r\n"},
        // The file's own texts of the coordinates: no number read and written again.
        TGpxCase{"CoordinateTextsUnchanged",
                 "<gpx>" + Cache("lon=\"8.2500000000000000001\" lat=\"-0.0\"", "") + "</gpx>",
                 "\"GC9\",\"\",\"\",\"\",\"N\",\"-0.0\",\"8.2500000000000000001\",\"\",\"\",\"GC9\",\"Cache\","
                 "\"Available\",\"\",\"\",\"\",\"\"\r\n"},
        TGpxCase{"CharacterReferencesAndCdata",
                 "<gpx>" + Cache("lat=\"1\" lon=\"2\"", "<name>&#228;&#x4E00;<![CDATA[<&>]]></name>") + "</gpx>",
                 "\"GC9\",\"\xE4?<&>\",\"\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\",\"Cache\",\"Available\",\"\",\"\","
                 "\"\",\"\"\r\n"},
        TGpxCase{"Windows1252Declared",
                 "<?xml version=\"1.0\" encoding=\"windows-1252\"?><gpx>" +
                     Cache("lat=\"1\" lon=\"2\"", "<name>\x80\xE4</name>") + "</gpx>",
                 "\"GC9\",\"\x80\xE4\",\"\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\",\"Cache\",\"Available\",\"\",\"\","
                 "\"\",\"\"\r\n"},
        // A line longer than the writer's room on the stack: 1,500 double
        // quotes (each doubled) and line breaks, and a long owner.
        TGpxCase{"LongFieldsOfQuotesAndBreaks",
                 "<gpx>" +
                     Cache("lat=\"1\" lon=\"2\"", "<name>" + std::string(1500, '"') + "\r\n\n" + "</name><owner>" +
                                                      std::string(700, 'o') + "</owner>") +
                     "</gpx>",
                 "\"GC9\",\"" + std::string(3000, '"') + "  \",\"" + std::string(700, 'o') +
                     "\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\",\"Cache\",\"Available\",\"\",\"\",\"\",\"\"\r\n"},
        TGpxCase{"WaypointWithoutCacheALineOfItsOwn", "<gpx><wpt lat=\"1\" lon=\"2\"><name>S1</name></wpt><trk/></gpx>",
                 "\"S1\",\"S1\",\"\",\"\",\"Y\",\"1\",\"2\",\"Waypoint\",\"\",\"S1\",\"Waypoint\",\"\",\"\",\"\",\"\","
                 "\"\"\r\n"},
        TGpxCase{"TrackOnlyNoLines", "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>", ""}),
    [](const testing::TestParamInfo<TGpxCase>& info) { return info.param.name; });

// A document that must be refused, with the place and the kind of the fault. Lines count from 1,
// and CR LF, a lone CR and a lone LF are one break each.
struct TGpxFaultCase {
  const char* name;
  std::string gpx;
  long line;
  TGpxFault fault;
};

class GpxFaults : public testing::TestWithParam<TGpxFaultCase> {};

TEST_P(GpxFaults, AreRefusedWithTheLine) {
  const TGpxFaultCase& c = GetParam();
  // Whole, and one byte at a time (line breaks cut between pieces).
  for (const std::size_t piece : {c.gpx.size() + 1, std::size_t{1}}) {
    try {
      // A new reader for each pass, since one that has thrown or finished is not fed again here.
      // The constructor stands inside the try block, so an EGpxError from it would be compared
      // like the rest.
      TGpxCacheReader reader("q.gpx");
      std::string lines;
      for (std::size_t at = 0; at < c.gpx.size(); at += piece)
        reader.Feed(std::string_view(c.gpx).substr(at, piece), lines);
      // A document that merely stops is no fault while more bytes could come. The EndsEarly rows
      // therefore depend on this call; faults inside the text may be thrown by Feed already.
      reader.Finish(lines);
      // Records the failure and goes on, where FAIL would leave the test, so the other piece size
      // is still tried.
      ADD_FAILURE() << "accepted";
    } catch (const EGpxError& e) {
      EXPECT_EQ(e.Line(), c.line) << "pieces of " << piece;
      // Compared as int so that a mismatch prints two plain numbers; a scoped enum has no stream
      // output of its own.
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
// one byte at a time.
struct TWellFormedCase {
  // The rows share the code GC9 and have no owner, date, type or status attributes; a row that
  // broke this would not match the fixed parts of the line that the test builds.
  const char* name;
  std::string gpx;
  std::string name1, lat, lon;  // fields 1, 5 and 6 of the one line
};

class GpxWellFormed : public testing::TestWithParam<TWellFormedCase> {};

TEST_P(GpxWellFormed, IsTaken) {
  const TWellFormedCase& c = GetParam();
  // Only the name, latitude and longitude come from the row. They are put in as they are, without
  // doubling quotes, so a row's expected texts must hold no double quote.
  const std::string line = "\"GC9\",\"" + c.name1 + "\",\"\",\"\",\"N\",\"" + c.lat + "\",\"" + c.lon +
                           "\",\"\",\"\",\"GC9\",\"Cache\",\"Available\",\"\",\"\",\"\",\"\"\r\n";
  EXPECT_EQ(CacheListFromGpx(c.gpx, "q.gpx"), line);
  TGpxCacheReader reader("q.gpx");
  std::string lines;
  for (const char byte : c.gpx) reader.Feed(std::string_view(&byte, 1), lines);
  reader.Finish(lines);
  EXPECT_EQ(lines, line);
}

// In "AttributesNormalised" the raw tab, the CR LF, the CR and the LF of lat become one blank
// each, giving " 47.5 1 2 ", while the tab written as &#9; in lon stays a tab. In a text,
// &#13;&#10; are two characters and no single break, hence the two blanks in "d  e".
// "TextAroundCdataAndBrackets" joins "]a]]b", "]]" and ">" from a text and two CDATA sections.
// Byte 80 under ISO-8859-1 is the control U+0080, which the list's code page lacks, so it becomes
// "?". x:lat does not stand in for lat.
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
        TWellFormedCase{
            "ManyAttributes",
            "<gpx><wpt a=\"\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" g=\"\" h=\"\" lat=\"1\" lon=\"2\" x:lat=\"3\">"
            "<name>GC9</name><cache/></wpt></gpx>",
            "", "1", "2"}),
    [](const testing::TestParamInfo<TWellFormedCase>& info) { return info.param.name; });

// What any XML parser must refuse, on the second line.
struct TMalformedCase {
  const char* name;
  std::string second;  // the second line, after "<gpx>\n"
  TGpxFault fault;
};

class GpxMalformed : public testing::TestWithParam<TMalformedCase> {};

// Puts the row between an opening and a closing line, so that a reader which always reported the
// first or the last line would fail here. The document around the row is well-formed, which leaves
// the row as the only cause of a refusal.
TEST_P(GpxMalformed, IsRefusedWhereItIs) {
  const TMalformedCase& c = GetParam();
  const std::string gpx = "<gpx>\n" + c.second + "\n</gpx>\n";
  try {
    // The returned text is of no interest; reaching the next statement means the document was
    // taken.
    CacheListFromGpx(gpx, "q.gpx");
    ADD_FAILURE() << "accepted";
  } catch (const EGpxError& e) {
    EXPECT_EQ(e.Line(), 2);
    EXPECT_EQ(static_cast<int>(e.Fault()), static_cast<int>(c.fault));
  }
}

// A reference with a number that no XML character has gives BadCharacterReference: D800 is a
// surrogate, and 1114112 is hex 110000, one past the last code point 10FFFF. "&#;" has no number
// at all and counts as a wrong character instead. The UTF-8 rows are the raw counterparts: C0 AF
// is a two-byte form of "/" (2F), ED A0 80 is U+D800, EF BF BE is U+FFFE and F4 90 80 80 is
// U+110000. "DuplicateAmongMany" repeats e as the tenth attribute, on an element the list has no
// use for.
INSTANTIATE_TEST_SUITE_P(
    Documents, GpxMalformed,
    testing::Values(
        TMalformedCase{"DoubleHyphenInComment", "<!-- a -- b -->", TGpxFault::InvalidCharacter},
        TMalformedCase{"CommentEndingInHyphen", "<!-- a --->", TGpxFault::InvalidCharacter},
        TMalformedCase{"CdataEndInText", "<name>a]]>b</name>", TGpxFault::InvalidCharacter},
        // The same in texts that a cache's fields take (scanned apart from the rest).
        TMalformedCase{"CdataEndInTakenText", "<wpt><name>GC9</name><cache><name>a]]>b</name></cache></wpt>",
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
        TMalformedCase{"SurrogateReference", "<name>&#xD800;</name>", TGpxFault::BadCharacterReference},
        TMalformedCase{"ReferenceAboveUnicode", "<name>&#1114112;</name>", TGpxFault::BadCharacterReference},
        TMalformedCase{"ReferenceWithoutDigits", "<name>&#;</name>", TGpxFault::InvalidCharacter},
        TMalformedCase{"AmpersandAlone", "<name>a & b</name>", TGpxFault::InvalidCharacter},
        TMalformedCase{"UndeclaredEntityInAttribute", "<wpt lat=\"&nbsp;\"/>", TGpxFault::UndefinedEntity},
        TMalformedCase{"DeclarationInContent", "<?xml version=\"1.0\"?>", TGpxFault::BadDeclaration},
        TMalformedCase{"DoctypeInContent", "<!DOCTYPE gpx>", TGpxFault::InvalidCharacter},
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
      {"<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<gpx>\xE4</gpx>", 2, TGpxFault::InvalidCharacter},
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
      ADD_FAILURE() << c.gpx << ": accepted";
    } catch (const EGpxError& e) {
      // The document itself is printed with a mismatch, because these rows have no names and run
      // inside one test.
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
  const std::string line =
      "\"GC9\",\"\",\"\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\",\"Cache\",\"Available\",\"\",\"\",\"\",\"\"\r\n";
  for (const auto& c : cases) {
    const std::string gpx = std::string("<?xml version=\"") + c.version +
                            "\"?>\n<gpx><wpt lat=\"1\" lon=\"2\"><name>GC9</name><cache/></wpt></gpx>";
    if (c.taken) {
      EXPECT_EQ(CacheListFromGpx(gpx, "q.gpx"), line) << c.version;
      // The rest of the loop body expects an exception, so a version that is taken must skip it.
      continue;
    }
    try {
      CacheListFromGpx(gpx, "q.gpx");
      ADD_FAILURE() << c.version << ": accepted";
    } catch (const EGpxError& e) {
      EXPECT_EQ(e.Line(), 1) << c.version;
      EXPECT_EQ(static_cast<int>(e.Fault()), static_cast<int>(TGpxFault::BadDeclaration)) << c.version;
    }
  }
}

// A comment of several megabytes, fed in small pieces, is read whole and
// scanned once: every byte is handed to the parser once, and the parser keeps
// its reparse deferral (which the parser in use must have), so that it does
// not scan the unfinished comment again on each of the 16,385 pieces.
TEST(GpxLongConstructs, AreScannedOnce) {
  // RTLD_NEXT passes over the wrapper defined in this program, which a plain lookup would find
  // even with an expat that has no such function. ASSERT leaves the test at once, before the large
  // comment is built and fed.
  ASSERT_NE(::dlsym(RTLD_NEXT, "XML_SetReparseDeferralEnabled"), nullptr)
      << "this expat scans an unfinished construct again on every piece";
  // 8 << 20 is 8,388,608 bytes, exactly 16,384 pieces of 512; the comment marks and the elements
  // around them make the one piece more. The comment has to stay below the reader's kMarkupLimit,
  // or it would be refused and not scanned.
  const std::string comment = "<!--" + std::string(8 << 20, 'x') + "-->";
  const std::string gpx = "<gpx>" + comment + Cache("lat=\"1\" lon=\"2\"", "") + "</gpx>";
  // The counters belong to the whole program, so they start from zero here in case the test is run
  // more than once in one process.
  bytesHandedToParser = 0;
  deferralTurnedOff = 0;
  // On before the reader is built, so that a deferral turned off while it sets up its parser is
  // seen too.
  watchParser = true;
  std::string lines;
  {
    TGpxCacheReader reader("q.gpx");
    // The last piece is shorter than 512, since substr stops at the end of the document. No byte
    // is passed twice by this loop, so a higher count below would come from the reader.
    for (std::size_t at = 0; at < gpx.size(); at += 512) reader.Feed(std::string_view(gpx).substr(at, 512), lines);
    reader.Finish(lines);
  }
  watchParser = false;
  EXPECT_EQ(
      lines,
      "\"GC9\",\"\",\"\",\"\",\"N\",\"1\",\"2\",\"\",\"\",\"GC9\",\"Cache\",\"Available\",\"\",\"\",\"\",\"\"\r\n");
  // More than the document's size would mean that the reader gives unfinished bytes to the parser
  // again; less would mean that it keeps some back.
  EXPECT_EQ(bytesHandedToParser, gpx.size());
  EXPECT_EQ(deferralTurnedOff, 0);
}

// The fields after 9 of each line, and the type and name fields, as the
// reader gives them for a waypoint: one row a status form, a find, a kind of
// waypoint.
struct TFieldsCase {
  const char* name;
  std::string wpt;                  // one wpt element
  // Positions in this list are not field numbers: the name is at 0, the Y or N at 1, the type at
  // 2, and fields 10 to 15 follow at 3 to 8.
  std::vector<std::string> fields;  // fields 1, 4, 7, then 10 to 15
};

// Runs a document with a single waypoint through the reader and splits the line again with the
// program's own splitter, so that a quoted comma such as the one in "Flag, Blue" stays inside its
// field. The checks are EXPECT and not ASSERT because ASSERT needs a function that returns void.
std::vector<std::string> FieldsOf(const std::string& gpx) {
  const std::string lines = CacheListFromGpx(gpx, "q.gpx");
  // The first CR LF must be the last two characters; a second line would bring an earlier one and
  // fail this.
  EXPECT_EQ(lines.find("\r\n"), lines.size() - 2) << "one line";
  TFieldList fields;
  // The line end is taken off first, as it would otherwise hang on the last field. The text in
  // lines stays alive until the fields have been copied into strings below.
  SplitCacheLine(std::string_view(lines).substr(0, lines.size() - 2), fields);
  EXPECT_EQ(fields.Count(), 16);
  std::vector<std::string> picked;
  // A field the line does not have is given as "?", which differs from the empty text of a field
  // that is there but blank, and the list keeps its nine entries.
  for (const int i : {1, 4, 7, 10, 11, 12, 13, 14, 15}) picked.emplace_back(fields.Has(i) ? fields[i] : "?");
  return picked;
}

class GpxLineFields : public testing::TestWithParam<TFieldsCase> {};

TEST_P(GpxLineFields, SayStatusFindAndParent) {
  // The root binds the prefixes gs and gsak to made-up names, so the rows pass only if the reader
  // goes by the element names and not by the real namespace addresses.
  EXPECT_EQ(FieldsOf("<gpx xmlns:gs=\"g\" xmlns:gsak=\"k\">" + GetParam().wpt + "</gpx>"), GetParam().fields);
}

// Y for a cache needs available to say true, in either case, while the status is Disabled only if
// it says false. With neither attribute the line therefore has N and Available side by side.
// Archived wins over Disabled. An empty UserFound is no find. A waypoint without a cache element
// has Y; its name is the desc or else the code, and its type is the part after the bar, else the
// symbol, else Waypoint. The parent is a Parent element's text, or for PK1ABCD the code GC1ABCD;
// Home gets none.
INSTANTIATE_TEST_SUITE_P(
    Waypoints, GpxLineFields,
    testing::Values(
        TFieldsCase{
            "AvailableUpperCase",
            "<wpt lat='1' lon='2'><name>GC1</name><gs:cache available='True' archived='False'><gs:name>N</gs:name>"
            "<gs:type>Earthcache</gs:type><gs:difficulty>2.5</gs:difficulty><gs:terrain>4</gs:terrain></gs:cache></"
            "wpt>",
            {"N", "Y", "Earthcache", "Cache", "Available", "", "2.5", "4", ""}},
        TFieldsCase{"AvailableLowerCase",
                    "<wpt lat='1' lon='2'><name>GC1</name><gs:cache available='true' archived='false'/></wpt>",
                    {"", "Y", "", "Cache", "Available", "", "", "", ""}},
        TFieldsCase{"DisabledEitherCase",
                    "<wpt lat='1' lon='2'><name>GC1</name><gs:cache available='FALSE' archived='false'/></wpt>",
                    {"", "N", "", "Cache", "Disabled", "", "", "", ""}},
        TFieldsCase{"ArchivedBeatsDisabled",
                    "<wpt lat='1' lon='2'><name>GC1</name><gs:cache available='False' archived='TRUE'/></wpt>",
                    {"", "N", "", "Cache", "Archived", "", "", "", ""}},
        TFieldsCase{"NoStatusAttributes",
                    "<wpt lat='1' lon='2'><name>GC1</name><gs:cache/></wpt>",
                    {"", "N", "", "Cache", "Available", "", "", "", ""}},
        TFieldsCase{"FoundBySymbol",
                    "<wpt lat='1' lon='2'><name>GC1</name><sym>geocache found</sym><gs:cache available='True'/></wpt>",
                    {"", "Y", "", "Cache", "Available", "Found", "", "", ""}},
        TFieldsCase{"FoundByGsak",
                    "<wpt lat='1' lon='2'><name>GC1</name><gs:cache available='True'/><extensions><gsak:wptExtension>"
                    "<gsak:UserFound>2020-01-01</gsak:UserFound></gsak:wptExtension></extensions></wpt>",
                    {"", "Y", "", "Cache", "Available", "Found", "", "", ""}},
        TFieldsCase{"NotFoundByAnEmptyGsakDate",
                    "<wpt lat='1' lon='2'><name>GC1</name><gs:cache/><gsak:wptExtension><gsak:UserFound/>"
                    "</gsak:wptExtension></wpt>",
                    {"", "N", "", "Cache", "Available", "", "", "", ""}},
        TFieldsCase{"PocketQueryParking",
                    "<wpt lat='1' lon='2'><name>PK1ABCD</name><desc>Parkplatz</desc><sym>Parking Area</sym>"
                    "<type>Waypoint|Parking Area</type></wpt>",
                    {"Parkplatz", "Y", "Parking Area", "Waypoint", "", "", "", "", "GC1ABCD"}},
        TFieldsCase{
            "GsakChildWithParent",
            "<wpt lat='1' lon='2'><name>S1</name><sym>Trailhead</sym><type>Waypoint|Trailhead</type>"
            "<extensions><gsak:wptExtension><gsak:Parent>GC77</gsak:Parent></gsak:wptExtension></extensions></wpt>",
            {"S1", "Y", "Trailhead", "Waypoint", "", "", "", "", "GC77"}},
        TFieldsCase{"PlainWaypointBySymbol",
                    "<wpt lat='1' lon='2'><name>Home</name><sym>Flag, Blue</sym></wpt>",
                    {"Home", "Y", "Flag, Blue", "Waypoint", "", "", "", "", ""}},
        TFieldsCase{"PlainWaypointNothingElse",
                    "<wpt lat='1' lon='2'/>",
                    {"", "Y", "Waypoint", "Waypoint", "", "", "", "", ""}},
        // Control characters XML does not allow are read as blanks.
        TFieldsCase{"ControlCharactersAreBlanks",
                    "<wpt lat='1\x01' lon='2'><name>GC1</name><gs:cache><gs:name>a\x0B"
                    "b\x1F</gs:name>"
                    "<gs:logs><gs:log><gs:text>\x03\x02\x08</gs:text></gs:log></gs:logs></gs:cache></wpt>",
                    {"a b ", "N", "", "Cache", "Available", "", "", "", ""}}),
    [](const testing::TestParamInfo<TFieldsCase>& info) { return info.param.name; });

// Control characters are blanks and line breaks are counted as XML counts
// them, wherever they stand in the blocks the filter takes at once: a name of
// controls and breaks at every offset, and a file cut after it, whose fault
// names the line it ends on.
TEST(GpxControls, AreBlanksAndBreaksCountAtEveryOffset) {
  // 14 characters with five breaks: CR LF, CR, CR LF, LF and the last CR. They become 12
  // characters, as each of the two CR LF pairs shrinks to one blank. The literal is split after
  // \x1F because the hex escape would otherwise take in the b and c that follow.
  const std::string mix =
      "a\x01\r\n\x0B\r\r\n\n\t\x1F"
      "bc\r";
  // Forty shifts put each character of the mix at every position of any block of up to 40 bytes,
  // so pairs of CR and LF also fall across the border between two blocks.
  for (std::size_t offset = 0; offset < 40; ++offset) {
    // The shifting blanks stand between gpx and wpt, where text is dropped, so they change the
    // position and not the fields. There is no break in the head, which leaves the text's breaks
    // as the only ones to count.
    const std::string head = "<gpx>" + std::string(offset, ' ') + "<wpt lat='1' lon='2'><name>GC1</name><cache><name>";
    // Three copies make 42 characters and 15 breaks. The CR that ends one copy is followed by the
    // a of the next, so no new pair arises at the joins.
    const std::string text = mix + mix + mix;
    std::string blanks;
    long breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      // A CR counts at once, so an LF right after it adds nothing: "\r\r\n\n" gives one for the
      // first CR, one for the pair and one for the last LF, three in all.
      breaks += c == '\n' ? (i > 0 && text[i - 1] == '\r' ? 0 : 1) : c == '\r' ? 1 : 0;
      // In a text, a line break and a control alike become one blank (a
      // tab stays); a CR LF is one break of XML, so one blank.
      if (c == '\n' && i > 0 && text[i - 1] == '\r') continue;
      // The cast keeps bytes from 80 up from comparing as negative, and so as controls, where char
      // is signed.
      blanks += static_cast<unsigned char>(c) < 0x20 && c != '\t' ? ' ' : c;
    }
    const std::string whole = head + text + "</name></cache></wpt></gpx>";
    const std::vector<std::string> fields = FieldsOf(whole);
    EXPECT_EQ(fields[0], blanks) << offset;
    try {
      // The same text without its closing tags, so the file ends inside the name and must be
      // refused at its end.
      CacheListFromGpx(head + text, "q.gpx");
      ADD_FAILURE() << offset << ": accepted";
    } catch (const EGpxError& e) {
      // A file that ends with a break ends on the line that break closes.
      EXPECT_EQ(e.Line(), text.back() == '\r' || text.back() == '\n' ? breaks : breaks + 1) << offset;
    }
  }
}

// The 21 type names of pocket queries reach field 7 as they are.
TEST(GpxTypeNames, ReachTheTypeField) {
  for (const char* type : {"Traditional Cache",
                           "Multi-cache",
                           "Unknown Cache",
                           "Virtual Cache",
                           "Webcam Cache",
                           "Event Cache",
                           "Mega-Event Cache",
                           "Giga-Event Cache",
                           "Cache In Trash Out Event",
                           "Community Celebration Event",
                           "Letterbox Hybrid",
                           "Earthcache",
                           "Wherigo Cache",
                           "Lab Cache",
                           "GPS Adventures Exhibit",
                           "Locationless (Reverse) Cache",
                           "Project APE Cache",
                           "Groundspeak HQ",
                           "Groundspeak Block Party",
                           "Groundspeak Lost and Found Celebration",
                           "Geocaching HQ Celebration"}) {
    const std::vector<std::string> fields = FieldsOf(
        std::string("<gpx><wpt lat='1' lon='2'><name>GC1</name><cache><type>") + type + "</type></cache></wpt></gpx>");
    // Entry 2 of the picked list is field 7.
    EXPECT_EQ(fields[2], type);
  }
}

// A text is held up to kFieldLimit bytes, cut where a character ends; the
// rest of it is read and dropped.
TEST(GpxLongTexts, AreCutAtTheBound) {
  const std::size_t limit = TGpxCacheReader::kFieldLimit;
  // "ä" is two bytes in UTF-8 and one in the list: an odd start puts the
  // bound inside one.
  std::string name = "x";
  // Adds limit characters of two bytes, so with the x in front the name has 2 * limit + 1 bytes
  // and is past the bound whatever its value.
  for (std::size_t i = 0; i < limit; ++i) name += "\xC3\xA4";
  const std::vector<std::string> fields =
      FieldsOf("<gpx><wpt lat='1' lon='2'><name>GC1</name><cache><name>" + name + "</name></cache></wpt></gpx>");
  // One byte goes to the x and the rest is filled with whole pairs. With a limit of 8 that is 3
  // pairs, 7 bytes in all, as a fourth would end at byte 9; with a limit of 9 it is 4 pairs and
  // the bound is met exactly. Half a character kept would show up as an extra byte here.
  EXPECT_EQ(fields[0], "x" + std::string((limit - 1) / 2, '\xE4'));
}

// The same document in UTF-16, either byte order, gives the lines of UTF-8.
TEST(GpxUtf16, GivesTheLinesOfUtf8) {
  // The first "UTF-8" in the document is the one in its declaration, so this changes nothing else.
  // The declaration then agrees with the two-byte text built below.
  const std::string utf8 = std::string(kGpx11).replace(std::string(kGpx11).find("UTF-8"), 5, "UTF-16");
  const std::string want = CacheListFromGpx(kGpx11, "q.gpx");
  for (const bool big : {false, true}) {
    // The byte order mark U+FEFF, written FE FF with the high byte first and FF FE with the low
    // byte first.
    std::string utf16 = big ? "\xFE\xFF" : "\xFF\xFE";
    // The document is plain ASCII, so a zero byte as the high half makes each character UTF-16:
    // "<" becomes 00 3C or 3C 00. The braces matter, as they list two characters; with parentheses
    // the first argument would be a repeat count of zero.
    for (const char c : utf8) utf16 += big ? std::string{'\0', c} : std::string{c, '\0'};
    EXPECT_EQ(CacheListFromGpx(utf16, "q.gpx"), want) << big;
  }
}

// Markup the parser would have to hold whole is refused past its bound.
TEST(GpxMarkup, PastTheBoundIsRefused) {
  TGpxCacheReader reader("q.gpx");
  std::string lines;
  reader.Feed("<gpx>\n<!--", lines);
  const std::string piece(1 << 20, 'x');
  try {
    // Feeds pieces of 1 MiB until the total is more than the bound plus one piece, so a reader
    // that keeps its bound must throw inside the loop. The loop is finite, so a reader without a
    // bound fails the test instead of filling the memory.
    for (std::size_t fed = 0; fed <= TGpxCacheReader::kMarkupLimit + piece.size(); fed += piece.size())
      reader.Feed(piece, lines);
    FAIL() << "accepted";
  } catch (const EGpxError& e) {
    EXPECT_EQ(static_cast<int>(e.Fault()), static_cast<int>(TGpxFault::MarkupTooLong));
    // The fed text has no breaks, so the line is that of the comment's start.
    EXPECT_EQ(e.Line(), 2);
  }
}

TEST(GpxError, NamesFileLineAndFaultInGerman) {
  try {
    CacheListFromGpx("<gpx>\n<wpt>", "caches.gpx");
    FAIL() << "accepted";
  } catch (const EGpxError& e) {
    // The text for the error box ends with a full stop, while Message below gives the same
    // sentence without one, so the two must not be swapped where a text is built on.
    EXPECT_EQ(ErrorBoxText(e.DisplayMessage()),
              "GPX-Datei caches.gpx ist fehlerhaft in Zeile 2: die Datei endet vorzeitig.");
    EXPECT_EQ(e.Message(), "GPX-Datei caches.gpx ist fehlerhaft in Zeile 2: die Datei endet vorzeitig");
  }
}

struct TStartCase {
  const char* name;
  // A std::string and not a pointer, because some heads contain zero bytes.
  std::string head;
  TInputKind kind;   // of the head so far, more bytes to follow
  TInputKind atEnd;  // when the file ends there
};

class InputKinds : public testing::TestWithParam<TStartCase> {};

TEST_P(InputKinds, AreToldByContent) {
  // With false, more bytes may follow and a head that fits several kinds may stay open. With true
  // the same bytes are all there is, and the next check wants a final answer for them.
  EXPECT_EQ(static_cast<int>(InputKindOf(GetParam().head, false)), static_cast<int>(GetParam().kind));
  EXPECT_EQ(static_cast<int>(InputKindOf(GetParam().head, true)), static_cast<int>(GetParam().atEnd));
}

// Read a byte at a time, the answer is Undecided until it is the whole head's,
// and what was passed is not looked at again.
TEST_P(InputKinds, AreToldAlikeAsTheHeadGrows) {
  const std::string& head = GetParam().head;
  // Carries the state from one call to the next, so it belongs to one head only and each call must
  // give the same bytes as before with more at the end.
  TInputScan scan;
  TInputKind kind = TInputKind::Undecided;
  std::size_t n = 0;
  // Lengthens the head by one byte per call and stops at the first answer or at the end of the
  // head. For the empty head the loop does not run, and Undecided is then the expected kind.
  while (kind == TInputKind::Undecided && n < head.size())
    kind = InputKindOf(std::string_view(head).substr(0, ++n), false, scan);
  EXPECT_EQ(static_cast<int>(kind), static_cast<int>(GetParam().kind));
  // A scan without any state over the same n bytes must agree, so the state carried along saves
  // work but does not change the answer.
  EXPECT_EQ(static_cast<int>(InputKindOf(std::string_view(head).substr(0, n), false)), static_cast<int>(kind));
}

using K = TInputKind;
// "<gpx" stays open because a blank, ">" or the d of "<gpxdata>" could follow, and "<gpxx" because
// it could be the start of a prefix as in "<gpxx:gpx>". Each head left open becomes List when the
// file ends there. The UTF-32 mark FF FE 00 00 starts like the UTF-16 one, so the two bytes after
// it decide. Heads with zero bytes give their length, as the string would otherwise end at the
// first zero, and "1\0" stands in a literal of its own because \0 followed by 1 would be read as
// one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Heads, InputKinds,
    testing::Values(TStartCase{"Declaration", "<?xml version=\"1.0\"?>", K::Gpx, K::Gpx},
                    TStartCase{"BomBlanksDeclaration", "\xEF\xBB\xBF \r\n\t<?xml version", K::Gpx, K::Gpx},
                    TStartCase{"GpxRoot", "<gpx version=\"1.1\">", K::Gpx, K::Gpx},
                    TStartCase{"GpxRootClosed", "<gpx>", K::Gpx, K::Gpx},
                    TStartCase{"PrefixedRoot", "\n<g:gpx xmlns:g=\"u\">", K::Gpx, K::Gpx},
                    TStartCase{"CommentsAndInstructionsBeforeTheRoot",
                               "<!-- made by <x> -->\r\n<?stylesheet a?><!----><gpx>", K::Gpx, K::Gpx},
                    TStartCase{"DoctypeBeforeTheRoot", "<!DOCTYPE gpx>\n<gpx>", K::Gpx, K::Gpx},
                    TStartCase{"CommentBeforeAnotherRoot", "<!-- x --><kml>", K::List, K::List},
                    TStartCase{"CacheLine", "GC1,\"Mill\",x,x,x,47.5,8.25,Trad,Small,GC1", K::List, K::List},
                    TStartCase{"QuotedCacheLine", "\"GC1\",\"<?xml \"", K::List, K::List},
                    TStartCase{"OtherRoot", "<gpxdata>", K::List, K::List},
                    TStartCase{"Zip", std::string("PK\x03\x04\x14\0", 6), K::Zip, K::Zip},
                    TStartCase{"EmptyZip", std::string("PK\x05\x06", 4), K::Zip, K::Zip},
                    TStartCase{"PkText", "PKW,x", K::List, K::List},
                    TStartCase{"Utf16LeMark", std::string("\xFF\xFE<\0g\0", 6), K::Gpx, K::Gpx},
                    TStartCase{"Utf16BeNoMark", std::string("\0<\0?\0x", 6), K::Gpx, K::Gpx},
                    TStartCase{"Utf16Text",
                               std::string("\xFF\xFE"
                                           "G\0C\0"
                                           "1\0",
                                           8),
                               K::Utf16Text, K::Utf16Text},
                    TStartCase{"Utf32LeMark", std::string("\xFF\xFE\0\0<\0\0\0", 8), K::Utf32, K::Utf32},
                    TStartCase{"Utf32BeNoMark", std::string("\0\0\0<", 4), K::Utf32, K::Utf32},
                    TStartCase{"Empty", "", K::Undecided, K::List},
                    TStartCase{"OnlyBlanks", "\xEF\xBB\xBF  \r\n", K::Undecided, K::List},
                    TStartCase{"HalfAMark", "\xEF\xBB", K::Undecided, K::List},
                    TStartCase{"HalfAUtf16Mark", "\xFF", K::Undecided, K::List},
                    TStartCase{"HalfADeclaration", "  <?xm", K::Undecided, K::List},
                    TStartCase{"CommentNotEnded", "<!-- x -", K::Undecided, K::List},
                    TStartCase{"HalfAPrefix", "<gpxx", K::Undecided, K::List},
                    TStartCase{"GpxNameCut", "<gpx", K::Undecided, K::List}),
    [](const testing::TestParamInfo<TStartCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tarvik
