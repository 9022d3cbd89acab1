#pragma once
// A cache list file as Read takes it: a GPX file (known by its first bytes,
// never by its name) gives the cache list lines of its caches; any other file
// gives its bytes exactly as they are.
//
// A GPX file is read and parsed in pieces, so that however large it is, the
// memory held is that of the list it gives (and one piece).

#include <string>
#include <string_view>
#include <vector>

#include "panes/TextPane.h"

namespace tarvik {

// The text of the file open on fd, from where it stands to its end; name is
// the path that messages quote.
//   - a read fails: EFOpenError with name;
//   - a GPX file that is not well-formed or not GPX: EGpxError (name, the
//     line, what is wrong);
//   - a text beyond FileTextLimit: EInvalidOperation.
std::string ReadCacheListFrom(int fd, std::string_view name);

// Read of one file: the pane's text becomes ReadCacheListFrom of the file
// path, through TakePaneText: line breaks normalised, cut at the first NUL,
// left untouched when equal. Every byte of a list is one character, with no
// decoding (a UTF-16 or UTF-32 file that is not GPX is refused: InputKind.h).
//   - path cannot be opened (missing, a folder, no access) or read:
//     EFOpenError "Datei %s kann nicht geöffnet werden" with path;
//   - the pane has no room (a file beyond FileTextLimit included):
//     EInvalidOperation "Text überschreitet Memo-Kapazität".
// The pane changes only once the whole file is read and good (a faulty GPX
// file leaves it as it was); it is held in update (no redrawing) while the
// text is read and handed over, and released also when that fails.
void LoadCacheListFromFile(TTextPane& pane, const std::string& path);

// Several lists read as one, in the order given: their lines follow one
// another, each ending in CR LF, and of the lines that name the same cache
// (the same waypoint code, field 9) only the last one read stays, where it
// stands. Lines without a field 9 all stay. Raises EInvalidOperation past
// FileTextLimit.
std::string JoinCacheLists(const std::vector<std::string>& texts);

// Read of several files: one file as LoadCacheListFromFile; more, the
// JoinCacheLists of their ReadCacheListFrom texts. The pane changes only once
// every file is read and good.
void LoadCacheListFromFiles(TTextPane& pane, const std::vector<std::string>& paths);

}  // namespace tarvik
