#pragma once
// Splitting one cache line into its fields.
//
// A blank is any byte from 1 to 32. Fields are separated by a comma (with any
// blanks around it) or by a run of blanks alone; a field that starts with a
// double quote runs to the next single double quote, a doubled quote standing
// for one, with commas and blanks taken as ordinary characters. Leading and
// trailing blanks of the line and a comma at its end add no field; a comma at
// its start gives an empty first field. A byte 0 ends the line.
//
//   a,,b            -> a | (empty) | b
//   "a,b",c         -> a,b | c
//   "ab"cd,e        -> ab | cd | e
//   x,Mill old,x    -> x | Mill | old | x
//
// A quoted field without a closing quote runs to the end of the line and keeps
// its last character: "abc gives abc. Never fails.
//
// The fields are views of line where they stand in it (see TFieldList), so
// line must outlive their reading.

#include <string_view>

#include "platform/FieldList.h"

namespace tarvik {

void SplitCacheLine(std::string_view line, TFieldList& fields);

// The first fieldLimit fields only (all of them when the line has fewer):
// the same fields as SplitCacheLine gives, the splitting stopping after the
// last of them. Tells whether a quoted field among them holds a CR or LF,
// the only fields that can.
struct TSplitNotes {
  bool lineBreakInQuotes = false;
};
void SplitCacheLine(std::string_view line, TFieldList& fields, int fieldLimit, TSplitNotes& notes);

}  // namespace tarvik
