#include "panes/LargePages.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

namespace tarvik {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

// Asks for large pages over the whole large pages inside a block not yet touched.
void AskForLargePages(const char* data, std::size_t size) {
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (at + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (at + size) & ~(kLargePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

void ReserveInLargePages(std::string& text, std::size_t capacity) {
  if (capacity <= text.capacity()) return;
  std::string room;
  room.reserve(capacity);  // a fresh block: nothing in it touched yet
  if (capacity >= 2 * kLargePage) AskForLargePages(room.data(), capacity);
  room.append(text);
  text.swap(room);
}

void KeepLargeBlocksForReuse() {
  ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
  ::mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

}  // namespace tarvik
