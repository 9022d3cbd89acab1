#pragma once
// Cuts a stream of bytes into chunks of whole lines, as the window's Read
// would see them, without ever holding more than about a chunk.
//
// The chunks are the input as a pane takes it, with each line as reading it
// back gives it (TTextNormaliser with LinesAsRead, panes/LineBreaks.h): so
// joined, they are the pane's text line for line, and each line is what
// converting it reads. Every chunk but the last ends just after a CR LF.
//
// A chunk is handed out when it holds at least chunkBytes bytes, when the
// input has ended, or when a read brought fewer bytes than asked for (a pipe
// that has nothing more yet): so a slow pipe's lines go on as they arrive.
// A chunk that has no whole line yet always waits for more.

#include <cstddef>
#include <string>

#include "files/ByteStreams.h"
#include "panes/LineBreaks.h"

namespace tarvik {

class TLineChunker {
 public:
  TLineChunker(TByteSource& source, std::size_t chunkBytes);

  // The next chunk into chunk (replacing its contents, keeping its capacity
  // where it can); false, with chunk empty, once the input is used up.
  // Raises what the source raises.
  bool Next(std::string& chunk);

 private:
  // Reads once more at the end of chunk, which then takes what the read
  // gives.
  void ReadMore(std::string& chunk);

  TByteSource& source_;
  std::size_t chunkBytes_;
  TTextNormaliser text_{TTextNormaliser::LinesAsRead};
  std::string carry_;   // the start of the line the last chunk could not end
  bool ended_ = false;  // the source is used up, or a NUL was met
  bool lastReadShort_ = false;
};

}  // namespace tarvik
