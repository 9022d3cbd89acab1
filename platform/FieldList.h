#pragma once
// The checked field list of one cache line: an ordered list of texts indexed
// from 0. Reading an index below 0 or not below the count raises
// EStringListError with that index. The fields live in one buffer that keeps
// its capacity across lines, so refilling the list for every line of a run
// allocates nothing once the buffer has grown to the longest line.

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
    fields_.push_back(Span{static_cast<std::size_t>(start_), text_.size() - start_});
  }
  void Add(std::string_view field) {
    StartField();
    AppendToField(field);
    EndField();
  }

 private:
  struct Span {
    std::size_t begin;
    std::size_t length;
  };
  std::string text_;
  std::vector<Span> fields_;
  std::size_t start_ = 0;
};

}  // namespace tarvik
