#pragma once
// Large text blocks backed by large pages where the system offers them
// (transparent huge pages on request): filling such a block then costs a
// few hundred page faults instead of one per 4 KiB. Where the system offers
// none, the blocks are ordinary ones; nothing visible changes either way.

#include <cstddef>
#include <string>

namespace tarvik {

// Gives text room for at least capacity characters, keeping what it holds;
// a new block of a few MiB or more is asked for large pages before anything
// is written into it.
void ReserveInLargePages(std::string& text, std::size_t capacity);

}  // namespace tarvik
