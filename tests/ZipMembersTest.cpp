// The GPX members of a zip: the fixtures in tests/data/zip/ (make_zips.py
// there writes them and tells what each member is).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "inputs/ZipMembers.h"
#include "platform/Exceptions.h"
#include "tests/support/Files.h"

namespace tarvik {
namespace {

using testing_support::ReadBytes;

const std::string kData = TARVIK_TEST_DATA;

std::string Fixture(const std::string& name) { return ReadBytes(kData + "/zip/" + name); }

// The path the messages quote.
constexpr const char* kPath = "pq/1234 (Kopie).zip";

std::string Message(std::string_view tail, std::string_view member = {}) {
  return std::string("ZIP-Datei ") + kPath + (member.empty() ? "" : ": ") + std::string(member) + std::string(tail);
}

constexpr const char* kDamaged = " ist beschädigt oder keine ZIP-Datei";
constexpr const char* kMemberDamaged = " ist beschädigt";
constexpr const char* kEncrypted = " ist verschlüsselt";
constexpr const char* kUnknownMethod = " ist mit einem nicht unterstützten Verfahren gepackt";
constexpr const char* kTooLarge = " ist entpackt zu groß";
constexpr const char* kBomb = " ist verdächtig dicht gepackt (Zip-Bombe)";
constexpr const char* kNoGpx = " enthält keine GPX-Datei";

}  // namespace

void PrintTo(TZipFault fault, std::ostream* os) { *os << "TZipFault " << static_cast<int>(fault); }

namespace {

std::size_t IndexOf(const TZipMembers& zip, const std::string& name) {
  const std::vector<std::string>& names = zip.Names();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return i;
  throw std::runtime_error("no member " + name);
}

// What reading the open member to its end gave, in pieces of piece bytes;
// each Read is checked to give at most piece bytes and to write nothing past
// them.
std::string ReadToEnd(TZipMembers& zip, std::size_t piece) {
  constexpr std::size_t kGuard = 16;
  std::vector<char> buffer(piece + kGuard);
  std::string out;
  for (;;) {
    std::fill(buffer.begin(), buffer.end(), '\x5A');
    const std::size_t n = zip.Read(buffer.data(), piece);
    EXPECT_LE(n, piece);
    for (std::size_t i = piece; i < buffer.size(); ++i)
      if (buffer[i] != '\x5A') {
        ADD_FAILURE() << "Read wrote past the " << piece << " bytes asked";
        break;
      }
    if (n == 0) return out;
    out.append(buffer.data(), n);
  }
}

TEST(LooksLikeZip, TakesALocalHeaderOrAnEmptyArchivesEnd) {
  EXPECT_TRUE(LooksLikeZip(std::string_view("PK\x03\x04\x14\x00", 6)));
  EXPECT_TRUE(LooksLikeZip(std::string_view("PK\x03\x04", 4)));
  EXPECT_TRUE(LooksLikeZip(std::string_view("PK\x05\x06\x00\x00", 6)));
  for (const std::string_view head :
       {std::string_view(), std::string_view("PK\x03", 3), std::string_view("PK", 2), std::string_view("PK\x01\x02", 4),
        std::string_view("PK\x07\x08", 4), std::string_view("pk\x03\x04", 4), std::string_view("\xEF\xBB\xBF<?xml", 8),
        std::string_view("\0PK\x03\x04", 5)})
    EXPECT_FALSE(LooksLikeZip(head)) << testing::PrintToString(std::string(head));
}

// ----- archives that read -----

struct TArchiveCase {
  const char* name;
  const char* fixture;
  std::vector<std::string> names;     // the GPX members in order
  std::vector<std::string> contents;  // the files of their bytes in tests/data ("" for none)
};

void PrintTo(const TArchiveCase& c, std::ostream* os) { *os << c.name; }

class ReadableArchives : public testing::TestWithParam<TArchiveCase> {};

TEST_P(ReadableArchives, GiveTheGpxMembersInByteOrderWithTheirBytes) {
  const std::string zipBytes = Fixture(GetParam().fixture);
  TZipMembers zip(zipBytes, kPath);
  ASSERT_EQ(zip.Names(), GetParam().names);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20}) {
    for (std::size_t i = 0; i < zip.Names().size(); ++i) {
      const std::string& file = GetParam().contents[i];
      const std::string want = file.empty() ? "" : ReadBytes(kData + "/" + file);
      zip.Open(i);
      EXPECT_EQ(ReadToEnd(zip, piece), want) << zip.Names()[i] << " in pieces of " << piece;
      // At the end it stays at the end.
      char c;
      EXPECT_EQ(zip.Read(&c, 1), 0u);
    }
  }
  EXPECT_THROW(zip.Open(zip.Names().size()), std::out_of_range);
}

// 1234.gpx is deflated, 1234-wpts.gpx stored, Z.Gpx empty; Älter.GPX has the
// UTF-8 flag (its first byte, 0xC3, sorts after every ASCII one); readme.txt,
// 1234.gpx.txt and folder/ are left out.
const std::vector<std::string> kPocketQueryNames = {"1234-wpts.gpx", "1234.gpx", "Z.Gpx", "folder/5678.gpx",
                                                    "\xC3\x84lter.GPX"};
const std::vector<std::string> kPocketQueryContents = {"zip/1234-wpts.gpx", "pocket-query.gpx", "", "zip/1234-wpts.gpx",
                                                       "zip/1234-wpts.gpx"};

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReadableArchives,
    testing::Values(TArchiveCase{"Zipfile", "pocket-query.zip", kPocketQueryNames, kPocketQueryContents},
                    // The sizes and checksums only in data descriptors after the data.
                    TArchiveCase{"DataDescriptors", "descriptors.zip", kPocketQueryNames, kPocketQueryContents},
                    // Info-ZIP's zip -9, with its extra fields; and written into a pipe.
                    TArchiveCase{"InfoZip",
                                 "infozip.zip",
                                 {"1234-wpts.gpx", "1234.gpx"},
                                 {"zip/1234-wpts.gpx", "pocket-query.gpx"}},
                    TArchiveCase{"InfoZipStream",
                                 "infozip-stream.zip",
                                 {"1234-wpts.gpx", "1234.gpx"},
                                 {"zip/1234-wpts.gpx", "pocket-query.gpx"}}),
    [](const testing::TestParamInfo<TArchiveCase>& info) { return info.param.name; });

TEST(ZipMembers, OpenStartsAMemberOverAndLeavesTheOneBefore) {
  const std::string zipBytes = Fixture("pocket-query.zip");
  const std::string caches = ReadBytes(kData + "/pocket-query.gpx");
  TZipMembers zip(zipBytes, kPath);
  char piece[100];
  zip.Open(1);
  ASSERT_EQ(zip.Read(piece, sizeof piece), sizeof piece);
  zip.Open(0);
  EXPECT_EQ(ReadToEnd(zip, 64), Fixture("1234-wpts.gpx"));
  zip.Open(1);
  EXPECT_EQ(ReadToEnd(zip, 1000), caches);
  zip.Open(1);
  EXPECT_EQ(ReadToEnd(zip, 1 << 16), caches);
}

TEST(ZipMembers, ReadsNothingBeforeAnOpenOrForNoRoom) {
  const std::string zipBytes = Fixture("pocket-query.zip");
  TZipMembers zip(zipBytes, kPath);
  char c = 'x';
  EXPECT_EQ(zip.Read(&c, 1), 0u);
  zip.Open(0);
  EXPECT_EQ(zip.Read(&c, 0), 0u);
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(ReadToEnd(zip, 10), Fixture("1234-wpts.gpx"));
}

// ----- archives refused whole -----

// A zip of empty stored members named 00000.txt, ... and one more named
// 1234.gpx, written by hand.
std::string ZipOfEntries(std::size_t count) {
  std::string body, directory;
  const auto put16 = [](std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8);
  };
  const auto put32 = [&](std::string& s, std::uint32_t v) { put16(s, v & 0xFFFF), put16(s, v >> 16); };
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = std::to_string(i);
    name = i + 1 == count ? "1234.gpx" : std::string(5 - name.size(), '0') + name + ".txt";
    const auto offset = static_cast<std::uint32_t>(body.size());
    put32(body, 0x04034B50);
    for (const unsigned v : {10u, 0u, 0u, 0u, 0x5821u}) put16(body, v);  // version, flags, stored, time, date
    for (int k = 0; k < 3; ++k) put32(body, 0);                          // checksum and sizes
    put16(body, static_cast<unsigned>(name.size()));
    put16(body, 0);
    body += name;
    put32(directory, 0x02014B50);
    for (const unsigned v : {0x031Eu, 10u, 0u, 0u, 0u, 0x5821u}) put16(directory, v);
    for (int k = 0; k < 3; ++k) put32(directory, 0);
    for (const unsigned v : {static_cast<unsigned>(name.size()), 0u, 0u, 0u, 0u}) put16(directory, v);
    put32(directory, 0);
    put32(directory, offset);
    directory += name;
  }
  std::string zip = body + directory;
  put32(zip, 0x06054B50);
  for (const unsigned v : {0u, 0u, static_cast<unsigned>(count), static_cast<unsigned>(count)}) put16(zip, v);
  put32(zip, static_cast<std::uint32_t>(directory.size()));
  put32(zip, static_cast<std::uint32_t>(body.size()));
  put16(zip, 0);
  return zip;
}

TEST(ZipMembers, TakesAsManyEntriesAsTheBoundAndNoMore) {
  const std::string most = ZipOfEntries(TZipMembers::kMaxMembers);
  TZipMembers zip(most, kPath);
  ASSERT_EQ(zip.Names(), std::vector<std::string>{"1234.gpx"});
  zip.Open(0);
  EXPECT_EQ(ReadToEnd(zip, 10), "");

  const std::string tooMany = ZipOfEntries(TZipMembers::kMaxMembers + 1);
  try {
    TZipMembers refused(tooMany, kPath);
    ADD_FAILURE() << "took " << TZipMembers::kMaxMembers + 1 << " entries";
  } catch (const EZipError& e) {
    EXPECT_EQ(e.Fault(), TZipFault::TooLarge);
    EXPECT_EQ(e.DisplayMessage(), Message(kTooLarge));
  }
}

struct TRefusedCase {
  const char* name;
  std::string bytes;
  TZipFault fault;
  std::string message;
};

void PrintTo(const TRefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedArchives : public testing::TestWithParam<TRefusedCase> {};

TEST_P(RefusedArchives, RaiseTheirFaultWithItsMessage) {
  try {
    TZipMembers zip(GetParam().bytes, kPath);
    ADD_FAILURE() << "took it, with " << zip.Names().size() << " members";
  } catch (const EZipError& e) {
    EXPECT_EQ(e.Fault(), GetParam().fault);
    EXPECT_EQ(e.DisplayMessage(), GetParam().message);
  }
}

// The pocket query zip cut to its first half, or without its last byte.
std::string Half() {
  const std::string bytes = Fixture("pocket-query.zip");
  return bytes.substr(0, bytes.size() / 2);
}
std::string LastByteMissing() {
  const std::string bytes = Fixture("pocket-query.zip");
  return bytes.substr(0, bytes.size() - 1);
}

// The pocket query zip with the packed size in the directory entry of
// 1234.gpx set to size.
std::string WithPackedSize(std::uint32_t size) {
  std::string bytes = Fixture("pocket-query.zip");
  const std::size_t entry = bytes.find(std::string("PK\x01\x02", 4));
  if (bytes.compare(entry + 46, 8, "1234.gpx") != 0) throw std::runtime_error("1234.gpx is not the first entry");
  for (int i = 0; i < 4; ++i) bytes[entry + 20 + i] = static_cast<char>(size >> (8 * i) & 0xFF);
  return bytes;
}

// A local header's signature, then a zip64 end record that says the
// directory holds entries entries, its locator and the end of the directory
// that points to them; the entries are not there.
std::string Zip64EndOnly(std::uint64_t entries) {
  std::string zip("PK\x03\x04", 4);
  zip += std::string(26, '\0');
  const auto put = [&](std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) zip += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  const std::size_t record = zip.size();
  put(0x06064B50, 4);
  put(44, 8);              // the size of the rest of the record
  put(45, 2), put(45, 2);  // versions
  put(0, 4), put(0, 4);    // disks
  put(entries, 8), put(entries, 8);
  put(entries * 46, 8);  // the directory's size
  put(0, 8);             // its offset
  put(0x07064B50, 4), put(0, 4), put(record, 8), put(1, 4);
  put(0x06054B50, 4), put(0, 2), put(0, 2), put(0xFFFF, 2), put(0xFFFF, 2);
  put(0xFFFFFFFF, 4), put(0xFFFFFFFF, 4), put(0, 2);
  return zip;
}

// The end of an empty archive's directory that says it holds one entry at
// offset 0, of 46 bytes, which are not there.
const std::string kEndOnly("PK\x05\x06\0\0\0\0\x01\0\x01\0\x2E\0\0\0\0\0\0\0\0\0", 22);

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RefusedArchives,
    testing::Values(
        TRefusedCase{"Empty", Fixture("empty.zip"), TZipFault::NoGpx, Message(kNoGpx)},
        // readme.txt, a folder gpx/, a file gpx and 1234.gpx.zip.
        TRefusedCase{"NoGpxMember", Fixture("no-gpx.zip"), TZipFault::NoGpx, Message(kNoGpx)},
        // The packed bytes of 1234-wpts.gpx hold those of 1234.gpx.
        TRefusedCase{"MembersThatOverlap", Fixture("overlap.zip"), TZipFault::Bomb, Message(kBomb, "1234.gpx")},
        TRefusedCase{"Nothing", "", TZipFault::Damaged, Message(kDamaged)},
        TRefusedCase{"GpxText", ReadBytes(kData + "/pocket-query.gpx"), TZipFault::Damaged, Message(kDamaged)},
        TRefusedCase{"OnlyTheSignature", "PK\x03\x04", TZipFault::Damaged, Message(kDamaged)},
        TRefusedCase{"Garbage", "PK\x03\x04" + std::string(300, '\xA5'), TZipFault::Damaged, Message(kDamaged)},
        TRefusedCase{"CutInHalf", Half(), TZipFault::Damaged, Message(kDamaged)},
        TRefusedCase{"LastByteMissing", LastByteMissing(), TZipFault::Damaged, Message(kDamaged)},
        TRefusedCase{"PackedSizePastTheEnd", WithPackedSize(0x7FFFFFFF), TZipFault::Damaged,
                     Message(kMemberDamaged, "1234.gpx")},
        TRefusedCase{"DirectoryNotThere", kEndOnly, TZipFault::Damaged, Message(kDamaged)},
        // Refused before libzip makes room for them, or looks for them.
        TRefusedCase{"Zip64EndSaysTooMany", Zip64EndOnly(TZipMembers::kMaxMembers + 1), TZipFault::TooLarge,
                     Message(kTooLarge)},
        TRefusedCase{"Zip64EndSaysFarTooMany", Zip64EndOnly(std::uint64_t{1} << 40), TZipFault::TooLarge,
                     Message(kTooLarge)},
        TRefusedCase{"Zip64EndSaysTheMost", Zip64EndOnly(TZipMembers::kMaxMembers), TZipFault::Damaged,
                     Message(kDamaged)},
        // Preceded by other bytes, as a self-extracting program is.
        TRefusedCase{"BehindOtherBytes", "MZ" + Fixture("pocket-query.zip"), TZipFault::Damaged, Message(kDamaged)}),
    [](const testing::TestParamInfo<TRefusedCase>& info) { return info.param.name; });

// ----- members refused -----

struct TMemberCase {
  const char* member;
  TZipFault fault;
  const char* tail;
  // Whether Open refuses it, before a byte is unpacked (else Read does).
  bool atOpen;
  // The most bytes Read may hand out before the fault: a prefix of the member.
  std::size_t mostBefore;
};

void PrintTo(const TMemberCase& c, std::ostream* os) { *os << c.member; }

class RefusedMembers : public testing::TestWithParam<TMemberCase> {};

TEST_P(RefusedMembers, RaiseTheirFaultAndLeaveTheOtherMembers) {
  const TMemberCase& c = GetParam();
  const std::string zipBytes = Fixture("faults.zip");
  TZipMembers zip(zipBytes, kPath);
  const std::string message = Message(c.tail, c.member);
  for (const std::size_t piece : {std::size_t{7}, std::size_t{1} << 20}) {
    std::string before;
    try {
      zip.Open(IndexOf(zip, c.member));
      EXPECT_FALSE(c.atOpen) << "opened";
      std::vector<char> buffer(piece);
      while (const std::size_t n = zip.Read(buffer.data(), piece)) before.append(buffer.data(), n);
      ADD_FAILURE() << "read " << before.size() << " bytes to the end in pieces of " << piece;
    } catch (const EZipError& e) {
      EXPECT_EQ(e.Fault(), c.fault);
      EXPECT_EQ(e.DisplayMessage(), message);
    }
    EXPECT_LE(before.size(), c.mostBefore) << "in pieces of " << piece;
    // A member refused on reading stays refused; one refused on opening was
    // never opened.
    char byte;
    if (c.atOpen) {
      EXPECT_EQ(zip.Read(&byte, 1), 0u);
    } else {
      try {
        zip.Read(&byte, 1);
        ADD_FAILURE() << "read on after the fault";
      } catch (const EZipError& e) {
        EXPECT_EQ(e.DisplayMessage(), message);
      }
    }
    zip.Open(IndexOf(zip, "1234-wpts.gpx"));
    EXPECT_EQ(ReadToEnd(zip, 100), Fixture("1234-wpts.gpx"));
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedMembers,
                         testing::Values(
                             // ZipCrypto, and WinZip's AES (method 99, the real method deflate).
                             TMemberCase{"encrypted.gpx", TZipFault::Encrypted, kEncrypted, true, 0},
                             TMemberCase{"aes.gpx", TZipFault::Encrypted, kEncrypted, true, 0},
                             TMemberCase{"bzip2.gpx", TZipFault::UnknownMethod, kUnknownMethod, true, 0},
                             TMemberCase{"deflate64.gpx", TZipFault::UnknownMethod, kUnknownMethod, true, 0},
                             // 2 GiB said, 4 MiB of zeros packed.
                             TMemberCase{"huge.gpx", TZipFault::TooLarge, kTooLarge, true, 0},
                             // 8 MiB of zeros in 8,157 bytes.
                             TMemberCase{"dense.gpx", TZipFault::Bomb, kBomb, true, 0},
                             // Stored, 3,012 bytes said, 3,011 there.
                             TMemberCase{"stored-size.gpx", TZipFault::Damaged, kMemberDamaged, true, 0},
                             // 1,000 bytes said, 8 MiB of zeros packed: refused on the byte after the 1,000th.
                             TMemberCase{"longer.gpx", TZipFault::Bomb, kBomb, false, 1000},
                             // 5,000 bytes said, 3,000 there.
                             TMemberCase{"shorter.gpx", TZipFault::Damaged, kMemberDamaged, false, 3000},
                             // Stored, a byte flipped; deflated, another checksum; bytes that do not inflate.
                             TMemberCase{"flipped.gpx", TZipFault::Damaged, kMemberDamaged, false, 3011},
                             TMemberCase{"checksum.gpx", TZipFault::Damaged, kMemberDamaged, false, 3011},
                             TMemberCase{"inflate.gpx", TZipFault::Damaged, kMemberDamaged, false, 0}),
                         [](const testing::TestParamInfo<TMemberCase>& info) {
                           std::string name = info.param.member;
                           name = name.substr(0, name.find('.'));
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// The bomb check's bounds: a member of 1 MiB may pack as densely as it will,
// one of a byte more not; above that, a member may unpack to 100 times its
// packed bytes and not a byte more.
TEST(ZipMembers, RefusesAMemberOnlyPastTheBoundsOfTheBombCheck) {
  const std::string zipBytes = Fixture("bounds.zip");
  TZipMembers zip(zipBytes, kPath);
  ASSERT_EQ(zip.Names(),
            (std::vector<std::string>{"floor-and-1.gpx", "floor.gpx", "ratio-100-and-1.gpx", "ratio-100.gpx"}));
  zip.Open(IndexOf(zip, "floor.gpx"));
  EXPECT_EQ(ReadToEnd(zip, 1 << 16), std::string(std::size_t{1} << 20, '\0'));
  zip.Open(IndexOf(zip, "ratio-100.gpx"));  // 12,415 bytes packed
  EXPECT_EQ(ReadToEnd(zip, 1 << 16).size(), 1241500u);
  for (const char* member : {"floor-and-1.gpx", "ratio-100-and-1.gpx"}) {
    try {
      zip.Open(IndexOf(zip, member));
      ADD_FAILURE() << "opened " << member;
    } catch (const EZipError& e) {
      EXPECT_EQ(e.Fault(), TZipFault::Bomb);
      EXPECT_EQ(e.DisplayMessage(), Message(kBomb, member));
    }
  }
}

}  // namespace
}  // namespace tarvik
