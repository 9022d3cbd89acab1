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

// For the window's process, called before anything is allocated: blocks of
// up to 1 GiB come from the process's own heap, and up to 512 MiB of freed
// heap stay with the process, so that the next Read or Convert reuses the
// pages the last one left instead of asking the system for fresh ones, which
// must be zeroed and faulted in one page at a time. A text's memory is then
// reused as a 20 MB list's always was, whatever its size.
void KeepLargeBlocksForReuse();

}  // namespace tarvik
