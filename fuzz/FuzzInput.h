#pragma once
// Reading a fuzz input piece by piece: settings from its first bytes, the
// rest as text. Reading past the end gives zero bytes and empty texts, so
// every input, however short, is a valid case.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvik::fuzz {

class TFuzzInput {
 public:
  TFuzzInput(const std::uint8_t* data, std::size_t size) : data_(reinterpret_cast<const char*>(data)), size_(size) {}

  bool Empty() const { return pos_ >= size_; }

  std::uint8_t Byte() { return pos_ < size_ ? static_cast<std::uint8_t>(data_[pos_++]) : 0; }

  // Up to n bytes.
  std::string_view Bytes(std::size_t n) {
    const std::size_t take = n < size_ - pos_ ? n : size_ - pos_;
    std::string_view out(data_ + pos_, take);
    pos_ += take;
    return out;
  }

  // A text whose length is the next byte.
  std::string_view Text() { return Bytes(Byte()); }

  std::string_view Rest() { return Bytes(size_ - pos_); }

  // The whole input, whatever has been read.
  std::string_view All() const { return {data_, size_}; }

 private:
  const char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// What a fuzz target checks for one input; each target defines it, and
// FuzzEntry.cpp hands it every input.
void FuzzOne(TFuzzInput& in);

}  // namespace tarvik::fuzz
