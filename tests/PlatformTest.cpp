/*
 * Checks the helpers for text encoding, error messages and the decimal separator, mostly by
 * walking tables of input and expected result. Error messages are held in Windows-1252 and turned
 * into UTF-8 for display, so the tests follow text both ways between the two encodings. Malformed
 * and unmappable input is covered beside the plain cases. The last test changes the C locale and
 * the decimal separator, which outlive it, so it puts both back before its final check.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>

#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "platform/Windows1252.h"

namespace tarvik {
namespace {

TEST(Exceptions, MessagesAreWindows1252AndUtf8) {
  // Some literals break right after \xBC because a hex escape swallows each hex digit that
  // follows: "\xBCberlauf" would read "\xBCbe" as one character.
  const struct {
    std::string cp1252;
    std::string utf8;
  } cases[] = {
      {EConvertError::NotAFloat("1,5").Message(), "'1,5' ist kein g\xC3\xBCltiger Gleitkommawert"},
      {EConvertError::NotAnInteger("").Message(), "'' ist kein g\xC3\xBCltiger Integerwert"},
      {EStringListError(7).Message(),
       "Der Index der Liste \xC3\xBC"
       "berschreitet das Maximum (7)"},
      {EOverflow().Message(),
       "Gleitkomma\xC3\xBC"
       "berlauf"},
      {EWriteError().Message(), "Stream-Write-Fehler"},
      {EInvalidOperation().Message(),
       "Text \xC3\xBC"
       "berschreitet Memo-Kapazit\xC3\xA4t"},
  };
  for (const auto& c : cases) EXPECT_EQ(Windows1252ToUtf8(c.cp1252), c.utf8);
}

TEST(Exceptions, FilePathsKeepTheirOwnBytes) {
  const std::string path =
      "/tmp/Gel\xC3\xA4nde\xC3\xBC"
      "bersicht.db";  // UTF-8 on disk
  // Message() joins the path's UTF-8 bytes to Windows-1252 words, so it cannot be converted as a
  // whole: the path's C3 A4 would turn into C3 83 C2 A4. DisplayMessage() converts the fixed words
  // and leaves the path as it is.
  EFOpenError open(path);
  EXPECT_EQ(open.Message(), "Datei " + path +
                                " kann nicht ge\xF6"
                                "ffnet werden");
  EXPECT_EQ(open.DisplayMessage(), "Datei " + path +
                                       " kann nicht ge\xC3\xB6"
                                       "ffnet werden");
  EFCreateError create(path);
  EXPECT_EQ(create.DisplayMessage(), "Datei " + path + " kann nicht erstellt werden");
}

TEST(ErrorBoxText, AppendsAFullStopAfterCharactersAboveIt) {
  // The last character decides, by its code against the full stop's 0x2E: ':' (0x3A) and '?'
  // (0x3F) get one, while ')' (0x29), '-' (0x2D) and the full stop itself do not. Empty text stays
  // empty.
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Gleitkomma\xFC"
       "berlauf",
       "Gleitkomma\xFC"
       "berlauf."},
      {"abc", "abc."},
      {"Frage?", "Frage?."},
      {"Liste (5)", "Liste (5)"},
      {"x:", "x:."},
      {"Ende.", "Ende."},
      {"Halt!", "Halt!"},
      {"a,", "a,"},
      {"a-", "a-"},
      {"'x'", "'x'"},
      {"a ", "a "},
      {"", ""},
      {"zahl 9", "zahl 9."},
      {"'' ist kein g\xFCltiger Gleitkommawert", "'' ist kein g\xFCltiger Gleitkommawert."},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

TEST(Windows1252, EveryByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    char32_t c = Windows1252ToUnicode(static_cast<unsigned char>(b));
    EXPECT_EQ(UnicodeToWindows1252(c), b);
  }
  EXPECT_EQ(Windows1252ToUnicode(0x80), U'\u20AC');
  // 0x81 and 0x9D have no character in the code page and map to the control of the same number,
  // which is what lets them round-trip.
  EXPECT_EQ(Windows1252ToUnicode(0x81), U'\u0081');
  EXPECT_EQ(Windows1252ToUnicode(0x9D), U'\u009D');
  EXPECT_EQ(Windows1252ToUnicode(0xB0), U'\u00B0');
  EXPECT_EQ(UnicodeToWindows1252(U'\u4E00'), -1);
  EXPECT_EQ(Windows1252ToUtf8("\x80\xB0"), "\xE2\x82\xAC\xC2\xB0");
}

TEST(Windows1252, FromUtf8) {
  const struct {
    const char* name;
    std::string utf8;
    std::string replaced;  // Utf8ToWindows1252
    bool exact;            // Utf8ToWindows1252Exactly accepts it (and gives replaced)
  } cases[] = {
      {"ascii", "Mill, old", "Mill, old", true},
      {"latin1 and euro", "\xC3\xA4\xE2\x82\xAC\xC2\xB0", "\xE4\x80\xB0", true},
      {"unassigned C1 kept", "\xC2\x81\xC2\x9D", "\x81\x9D", true},
      {"outside the code page",
       "a\xE4\xB8\x80"
       "b\xF0\x9F\x98\x80",
       "a?b?", false},
      {"stray continuation", "\x80x", "?x", false},
      {"truncated at the end", "x\xE2\x82", "x??", false},
      {"overlong slash", "\xC0\xAF", "??", false},
      {"surrogate", "\xED\xA0\x80", "???", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "????", false},
      {"NUL passes", std::string("a\0b", 3), std::string("a\0b", 3), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.replaced) << c.name;
    std::string out = "old";
    EXPECT_EQ(Utf8ToWindows1252Exactly(c.utf8, out), c.exact) << c.name;
    // After a refusal the content of out is left unchecked.
    if (c.exact) {
      EXPECT_EQ(out, c.replaced) << c.name;
    }
  }
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(byte)), byte) << b;
  }
}

// Texts of ASCII runs of every length around the 16-byte steps, between other
// bytes, at every offset: the run-wise conversions give what converting byte
// by byte gives, and the UTF-8 comes back as the same bytes.
TEST(Windows1252, TextsOfAsciiRunsConvertAsByteByByte) {
  // The fixed seed lets a failing round, named in the message, be run again.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    while (bytes.size() < 80) {
      bytes.append(random() % 40, static_cast<char>('A' + random() % 26));
      bytes += static_cast<char>(0x80 + random() % 128);
    }
    // Dropping 0 to 16 leading bytes shifts the runs against the 16-byte steps and still leaves at
    // least 64 bytes.
    bytes = bytes.substr(random() % 17);
    std::string byByte;
    std::size_t ascii = 0;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
    for (char b : bytes) AppendUtf8(byByte, Windows1252ToUnicode(static_cast<unsigned char>(b)));

    EXPECT_EQ(AsciiPrefixLength(bytes), ascii) << round;
    EXPECT_EQ(Windows1252ToUtf8(bytes), byByte) << round;
    EXPECT_EQ(Utf8LengthOfWindows1252(bytes), byByte.size()) << round;
    EXPECT_EQ(Utf8ToWindows1252(byByte), bytes) << round;
  }
}

// A cut never splits a character: it steps back over continuation bytes.
TEST(Utf8CutLength, EndsWhereACharacterEnds) {
  // With two 4-byte characters and limit 7, bytes 7, 6 and 5 are continuation bytes, so the cut
  // moves back to 4, where the second character starts.
  const struct {
    const char* text;
    std::size_t limit, length;
  } rows[] = {
      {"abc", 5, 3},        // shorter than the limit: whole
      {"abc", 3, 3},        // exactly the limit
      {"abc", 2, 2},        // ASCII: cut at the limit
      {"a\xC3\xA4", 2, 1},  // inside a 2-byte character
      {"a\xC3\xA4", 3, 3},  // just after it
      {"\xE2\x82\xAC"
       "x",
       3, 3},  // after a 3-byte character
      {"\xE2\x82\xAC"
       "x",
       2, 0},  // inside the first character
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 7, 4},
      {"", 0, 0},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Utf8CutLength(row.text, row.limit), row.length) << row.text << " at " << row.limit;
}

TEST(DecimalSeparator, ComesFromTheUserLocaleUntilSet) {
  // Starting from ',' shows that the '.' below comes from the locale.
  SetDecimalSeparator(',');
  std::setlocale(LC_NUMERIC, "C");
  SetDecimalSeparatorFromUserLocale();
  EXPECT_EQ(DecimalSeparator(), '.');
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE")) {
    GTEST_SKIP() << "no de_DE locale on this machine (scripts/setup.sh generates it)";
  }
  SetDecimalSeparatorFromUserLocale();
  // The value is kept aside so that the locale and separator are restored before it is checked.
  const char german = DecimalSeparator();
  std::setlocale(LC_NUMERIC, "C");
  SetDecimalSeparator('.');
  EXPECT_EQ(german, ',');
}

}  // namespace
}  // namespace tarvik
