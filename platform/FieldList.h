#pragma once
// The checked field list of one cache line: an ordered list of texts indexed
// from 0. Reading an index below 0 or not below the count raises
// EStringListError with that index. The fields live in one buffer that keeps
// its capacity across lines, so refilling the list for every line of a run
// allocates nothing once the buffer has grown to the longest line.
//
// A splitter may fill the list in one of two ways: field by field (Add, or
// StartField, AppendToField, EndField), or by copying the whole line into the
// buffer once (StartLine) and naming each field as a span of that copy
// (AddSpan), after rewriting the copy in place where a field's text is
// shorter than its source (LineData).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"

namespace tarvik {

class TFieldList {
 public:
  void Clear() {
    text_.clear();
    fields_.clear();
  }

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
    return std::string_view(text_).substr(s.begin, s.length);
  }

  // Building a field: StartField, any number of AppendToField, EndField.
  void StartField() { start_ = text_.size(); }
  void AppendToField(std::string_view part) { text_.append(part); }
  void EndField() {
    fields_.emplace_back(start_, text_.size() - start_);
  }
  void Add(std::string_view field) {
    StartField();
    AppendToField(field);
    EndField();
  }

  // Empties the list and copies line into the buffer, at offset 0.
  void StartLine(std::string_view line) {
    text_.assign(line.data(), line.size());
    fields_.clear();
  }
  // The buffer's bytes, for rewriting the copied line in place.
  char* LineData() { return text_.data(); }
  // Adds the field held at buffer offsets [begin, begin + length).
  void AddSpan(std::size_t begin, std::size_t length) { fields_.emplace_back(begin, length); }

 private:
  struct Span {
    // Built in place by emplace_back: a braced temporary went through the
    // stack, a measurable cost per field.
    Span(std::size_t b, std::size_t l) : begin(b), length(l) {}
    std::size_t begin;
    std::size_t length;
  };
  std::string text_;
  std::vector<Span> fields_;
  std::size_t start_ = 0;
};

}  // namespace tarvik
