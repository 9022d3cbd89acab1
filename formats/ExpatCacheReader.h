#pragma once
// The GPX reader on expat, kept beside the tool's own scanner as the reference
// it is checked against (by the fuzz target and the parser benchmark): the
// same lines from the same documents, and the same documents refused. It is
// not part of the tool. The interface and the lines are those of
// TGpxCacheReader (GpxCacheReader.h); the faults and their lines are expat's.
// It reads UTF-16 too, which the tool's reader refuses.

#include <memory>
#include <string>
#include <string_view>

namespace tarvik {

class TExpatCacheReader {
 public:
  explicit TExpatCacheReader(std::string_view path);
  ~TExpatCacheReader();
  TExpatCacheReader(const TExpatCacheReader&) = delete;
  TExpatCacheReader& operator=(const TExpatCacheReader&) = delete;

  // As TGpxCacheReader's; both raise EGpxError.
  void Feed(std::string_view piece, std::string& lines);
  void Finish(std::string& lines);

  class TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};

std::string CacheListFromGpxByExpat(std::string_view gpx, std::string_view path);

}  // namespace tarvik
