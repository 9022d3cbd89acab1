// Large blocks on transparent huge pages.
//
// The converter holds a whole cache list and a whole POI list in memory;
// faulting such blocks in 4 KiB pages costs more than converting them. Every
// block of kLargeBlock bytes or more is therefore offered to the kernel for
// huge pages (MADV_HUGEPAGE) before it is first touched. Only where the system
// allows huge pages on request does it change anything, and then only speed:
// the memory and its contents are the same. Allocation and release stay
// malloc and free, so the library's operator delete matches.

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLargeBlock = std::size_t{4} << 20;
constexpr std::uintptr_t kPage = 4096;

void* Allocate(std::size_t size) noexcept {
  void* p = std::malloc(size ? size : 1);
  if (p && size >= kLargeBlock) {
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(p) & ~(kPage - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(p) + size;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
  return p;
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
