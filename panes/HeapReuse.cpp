#include "panes/HeapReuse.h"

#include <malloc.h>

namespace tarvik {

void KeepLargeBlocksForReuse() {
  ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
  ::mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

}  // namespace tarvik
