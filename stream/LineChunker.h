#pragma once
// Cuts a stream of bytes into chunks of whole lines, as the window's Read
// would see them, without ever holding more than about a chunk.
//
// The input ends at its first NUL (nothing after it is read). A chunk ends
// just after a line break (CR LF, a lone CR or a lone LF), so no break is
// ever split: a CR at the end of what has arrived stays with its line until
// the next byte shows whether an LF follows. Only the last chunk may end
// without a break. Of a line longer than any chunk, the first LineReadLimit
// bytes are kept and the rest up to its break is dropped: a line is never
// read further than that, so what is converted stays the same.
//
// Joined, the chunks normalise to the text Read would give the pane, line for
// line: the same lines in the same order, each cut to LineReadLimit as
// reading it back cuts it.
//
// A chunk is handed out when it holds at least chunkBytes bytes, when the
// input has ended, or when a read brought fewer bytes than asked for (a pipe
// that has nothing more yet): so a slow pipe's lines go on as they arrive.
// A chunk that has no whole line yet always waits for more.

#include <cstddef>
#include <string>

#include "files/ByteStreams.h"

namespace tarvik {

class TLineChunker {
 public:
  TLineChunker(TByteSource& source, std::size_t chunkBytes);

  // The next chunk into chunk (replacing its contents, keeping its capacity
  // where it can); false, with chunk empty, once the input is used up.
  // Raises what the source raises.
  bool Next(std::string& chunk);

 private:
  // Reads once more at the end of chunk; false at the end of the input.
  bool ReadMore(std::string& chunk);
  // chunk being one line in progress: drops its bytes after the first
  // LineReadLimit up to its first line break, or all of them when none has
  // come yet (then dropping_ is set).
  void DropLongLineRest(std::string& chunk);

  TByteSource& source_;
  std::size_t chunkBytes_;
  std::size_t longLineBytes_;  // a line in progress this long is cut
  std::string carry_;          // the start of the line the last chunk could not end
  bool ended_ = false;         // the source is used up, or a NUL was met
  bool dropping_ = false;      // inside a long line, past the bytes kept
  bool lastReadShort_ = false;
};

}  // namespace tarvik
