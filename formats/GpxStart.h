#pragma once
// Whether a file is GPX, by its first bytes and never by its name.
//
// A file is taken as GPX when, after an optional UTF-8 byte-order mark and
// blanks (space, tab, CR, LF), it begins with an XML declaration ("<?xml"
// followed by a blank) or with the start tag of a root element named gpx,
// with or without a prefix ("<gpx", "<gpx:gpx", then a blank, ">" or "/").
// Anything else is a cache list, read byte for byte as ever.

#include <cstddef>
#include <string_view>

namespace tarvik {

enum class TGpxStart {
  No,
  Yes,
  Undecided,  // the bytes so far are a mark, blanks or the beginning of a
              // start; more bytes decide, and at the end of the file it is No
};

TGpxStart GpxStartOf(std::string_view head);

// The same for a head that grows as it is read: lead holds how many of its
// first bytes are already known to be the mark and blanks (0 at first) and
// is moved past those found now, so that each byte is looked at once however
// long the blanks run.
TGpxStart GpxStartOf(std::string_view head, std::size_t& lead);

}  // namespace tarvik
