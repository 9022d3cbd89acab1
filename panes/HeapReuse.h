#pragma once
// The heap of the window's process, kept for the next large text.

namespace tarvik {

// For the window's process, called before anything is allocated: blocks of
// up to 1 GiB come from the process's own heap, and up to 512 MiB of freed
// heap stay with the process, so that the next Read or Convert reuses the
// pages the last one left instead of asking the system for fresh ones, which
// must be zeroed and faulted in one page at a time. A text's memory is then
// reused as a 20 MB list's always was, whatever its size.
void KeepLargeBlocksForReuse();

}  // namespace tarvik
