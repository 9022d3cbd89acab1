// The zip members on libzip.
//
// Chosen by measuring Debian 12's three zip readers on the same zips, unpacked
// whole from memory in 1 MiB pieces (medians: in one process of 51 and 21
// rounds that take the three in turn; of the whole process, file read
// included, of 60 and 40 runs with hyperfine):
//                        libzip 1.7.3   minizip 1.1   libarchive 3.6.2
//   5.9 MB of GPX (2 members, 256 KB zipped with zip -9)
//     in process             4.17 ms       4.15 ms        4.32 ms
//     whole process         10.70 ms      11.06 ms       10.86 ms
//   104.9 MB of GPX (1 member, 4.5 MB zipped)
//     in process            74.09 ms      73.41 ms       76.99 ms
//     whole process         92.49 ms      91.84 ms       94.80 ms
// All three unpack with zlib: the figures differ by less than the runs do.
// libzip fits best: it reads a buffer as it is (minizip needs eight file
// callbacks for that), gives each member's sizes, method and encryption from
// the directory before a byte is unpacked (libarchive's streaming model has
// them per entry as it walks, and no method number), and checks the checksum
// and the size at the member's end itself. On it, this reads the same zips in
// 4.17 ms and 73.88 ms, of which 0.04 ms and 0.49 ms are the checks before
// libzip opens them. libzip's stricter check of the local headers against the
// directory (ZIP_CHECKCONS) stays off: it refuses the zips that Info-ZIP's zip
// writes into a pipe.

#include "inputs/ZipMembers.h"

#include <zip.h>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace tarvik {

namespace {

bool EndsWithGpx(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  return tail[0] == '.' && (tail[1] | 0x20) == 'g' && (tail[2] | 0x20) == 'p' && (tail[3] | 0x20) == 'x';
}

[[noreturn]] void Raise(const std::string& path, TZipFault fault, const std::string& member) {
  throw EZipError(path, fault, member);
}

std::uint64_t LittleEndian64(std::string_view bytes, std::size_t at) {
  std::uint64_t v = 0;
  for (std::size_t i = 8; i-- > 0;) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// Whether libzip could read more than most directory entries, or make room
// for more: it reads no entry without the signature of one (however many the
// end of the directory says there are), and it makes room for as many as a
// zip64 end record says (32 bytes each) before it reads the first.
bool MoreEntriesThan(std::string_view zip, std::uint64_t most) {
  std::uint64_t entries = 0;
  for (std::size_t at = zip.find("PK"); at != std::string_view::npos && at + 4 <= zip.size();
       at = zip.find("PK", at + 1)) {
    const std::string_view kind = zip.substr(at + 2, 2);
    if (kind == std::string_view("\x01\x02", 2) && ++entries > most) return true;
    // A zip64 end record: the entries on this disk, and in all.
    if (kind == std::string_view("\x06\x06", 2) && at + 40 <= zip.size() &&
        (LittleEndian64(zip, at + 24) > most || LittleEndian64(zip, at + 32) > most))
      return true;
  }
  return false;
}

// Whether a libzip error is its running out of memory, which is not the zip's fault.
bool OutOfMemory(const zip_error_t* error) { return zip_error_code_zip(error) == ZIP_ER_MEMORY; }

}  // namespace

bool LooksLikeZip(std::string_view head) {
  const std::string_view start = head.substr(0, 4);
  return start == std::string_view("PK\x03\x04", 4) || start == std::string_view("PK\x05\x06", 4);
}

TZipMembers::TZipMembers(std::string_view zip, std::string_view path) : path_(path) {
  // libzip also finds an archive behind other bytes (a self-extracting
  // program); this takes only what begins as a zip.
  if (!LooksLikeZip(zip)) throw EZipError(path_, TZipFault::Damaged);
  // Before libzip reads the directory: it keeps about 300 bytes for each
  // entry, and would read as many as the directory's bytes hold.
  if (MoreEntriesThan(zip, kMaxMembers)) throw EZipError(path_, TZipFault::TooLarge);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
  if (source != nullptr) archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive_ == nullptr) {
    const bool memory = OutOfMemory(&error);
    if (source != nullptr) zip_source_free(source);
    zip_error_fini(&error);
    if (memory) throw std::bad_alloc();
    throw EZipError(path_, TZipFault::Damaged);
  }
  zip_error_fini(&error);
  try {
    const zip_int64_t entries = zip_get_num_entries(archive_, 0);
    if (entries < 0) throw EZipError(path_, TZipFault::Damaged);
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(entries); ++i) {
      const char* name = zip_get_name(archive_, i, ZIP_FL_ENC_GUESS);
      if (name == nullptr) {
        if (OutOfMemory(zip_get_error(archive_))) throw std::bad_alloc();
        throw EZipError(path_, TZipFault::Damaged);
      }
      if (EndsWithGpx(name)) members_.push_back({name, i});
    }
    if (members_.empty()) throw EZipError(path_, TZipFault::NoGpx);
    std::stable_sort(members_.begin(), members_.end(),
                     [](const TMember& a, const TMember& b) { return a.name < b.name; });
    // Members that share packed bytes, as the members of a zip bomb do to
    // unpack to far more than each alone could, are caught by their sum.
    std::uint64_t packed = 0;
    for (const TMember& m : members_) {
      zip_stat_t st;
      if (zip_stat_index(archive_, m.index, 0, &st) != 0 || (st.valid & ZIP_STAT_COMP_SIZE) == 0 ||
          st.comp_size > zip.size())
        throw EZipError(path_, TZipFault::Damaged, m.name);
      packed += st.comp_size;
      if (packed > zip.size()) throw EZipError(path_, TZipFault::Bomb, m.name);
      names_.push_back(m.name);
    }
  } catch (...) {
    zip_discard(archive_);
    throw;
  }
}

TZipMembers::~TZipMembers() {
  Close();
  zip_discard(archive_);
}

void TZipMembers::Close() {
  if (file_ != nullptr) zip_fclose(file_);
  file_ = nullptr;
}

void TZipMembers::Fail(TZipFault fault) {
  Close();
  failed_ = true;
  fault_ = fault;
  throw EZipError(path_, fault, members_[open_].name);
}

void TZipMembers::Open(std::size_t i) {
  if (i >= members_.size()) throw std::out_of_range("TZipMembers::Open");
  Close();
  failed_ = false;
  open_ = i;
  const TMember& m = members_[i];

  zip_stat_t st;
  constexpr zip_uint64_t kNeeded =
      ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
  if (zip_stat_index(archive_, m.index, 0, &st) != 0 || (st.valid & kNeeded) != kNeeded)
    Raise(path_, TZipFault::Damaged, m.name);
  if (st.encryption_method != ZIP_EM_NONE) Raise(path_, TZipFault::Encrypted, m.name);
  if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)
    Raise(path_, TZipFault::UnknownMethod, m.name);
  if (st.size > kMaxMemberBytes) Raise(path_, TZipFault::TooLarge, m.name);
  // With comp_size below size, itself below kMaxMemberBytes, the product fits.
  if (st.size > kRatioFloor && st.comp_size < st.size && st.size > st.comp_size * kMaxRatio)
    Raise(path_, TZipFault::Bomb, m.name);
  if (st.comp_method == ZIP_CM_STORE && st.size != st.comp_size) Raise(path_, TZipFault::Damaged, m.name);

  // The checks above leave libzip no cause to refuse it but the zip's.
  file_ = zip_fopen_index(archive_, m.index, 0);
  if (file_ == nullptr) {
    if (OutOfMemory(zip_get_error(archive_))) throw std::bad_alloc();
    Raise(path_, TZipFault::Damaged, m.name);
  }
  declared_ = st.size;
  counted_ = 0;
}

std::size_t TZipMembers::Read(char* buffer, std::size_t size) {
  if (failed_) throw EZipError(path_, fault_, members_[open_].name);
  if (file_ == nullptr || size == 0) return 0;
  // One byte more than is left shows a member that unpacks to more than its
  // entry says, before a byte of that more is handed out.
  const std::uint64_t left = declared_ - counted_;
  const zip_int64_t n = zip_fread(file_, buffer, std::min<std::uint64_t>(size, left + 1));
  if (n < 0) {
    if (OutOfMemory(zip_file_get_error(file_))) {
      Close();
      throw std::bad_alloc();
    }
    Fail(TZipFault::Damaged);
  }
  const auto got = static_cast<std::uint64_t>(n);
  if (got > left) Fail(counted_ + got > kMaxMemberBytes ? TZipFault::TooLarge : TZipFault::Bomb);
  counted_ += got;
  if (got == 0) {
    // libzip has checked the checksum and the size at the end; the count is
    // checked here all the same.
    if (counted_ != declared_) Fail(TZipFault::Damaged);
    Close();
  }
  return static_cast<std::size_t>(got);
}

}  // namespace tarvik
