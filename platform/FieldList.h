#pragma once
// The checked field list of one cache line: an ordered list of texts indexed
// from 0. Reading an index below 0 or not below the count raises
// EStringListError with that index.
//
// A field is a view: of the line being split, for a field that the line holds
// as it stands, or of the list's own buffer, for a field whose text had to be
// rewritten (a quoted field with doubled quotes) or that was added as a copy.
// So the line must outlive the reading of its fields. The buffer keeps its
// capacity across lines: refilling the list allocates nothing once it has
// grown to the longest line.
//
// A splitter fills the list with StartLine, then AddSpan for a field of the
// line, or StartField, AppendToField and EndField for a rewritten one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"

namespace tarvik {

class TFieldList {
 public:
  void Clear() { StartLine({}); }

  int Count() const { return static_cast<int>(fields_.size()); }
  bool Has(int index) const { return index >= 0 && index < Count(); }

  // The field at index; raises EStringListError(index) when there is none.
  std::string_view At(int index) const {
    if (!Has(index)) throw EStringListError(index);
    return Unchecked(index);
  }
  std::string_view operator[](int index) const { return At(index); }

  // The field at an index for which Has() is true.
  std::string_view Unchecked(int index) const {
    const Span& s = fields_[static_cast<std::size_t>(index)];
    if (s.begin & kOwn) return std::string_view(own_.data() + (s.begin & ~kOwn), s.length);
    return std::string_view(line_.data() + s.begin, s.length);
  }

  // Empties the list for the fields of line.
  void StartLine(std::string_view line) {
    line_ = line;
    own_.clear();
    fields_.clear();
  }
  // Adds the field line[begin, begin + length).
  void AddSpan(std::size_t begin, std::size_t length) { fields_.emplace_back(begin, length); }

  // Building a field in the list's own buffer: StartField, any number of
  // AppendToField, EndField.
  void StartField() { start_ = own_.size(); }
  void AppendToField(std::string_view part) { own_.append(part); }
  void EndField() { fields_.emplace_back(start_ | kOwn, own_.size() - start_); }
  void Add(std::string_view field) {
    StartField();
    AppendToField(field);
    EndField();
  }

 private:
  // Marks a span of the own buffer rather than of the line.
  static constexpr std::size_t kOwn = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);
  struct Span {
    // Built in place by emplace_back: a braced temporary went through the
    // stack, a measurable cost per field.
    Span(std::size_t b, std::size_t l) : begin(b), length(l) {}
    std::size_t begin;
    std::size_t length;
  };
  std::string_view line_;
  std::string own_;
  std::vector<Span> fields_;
  std::size_t start_ = 0;
};

}  // namespace tarvik
