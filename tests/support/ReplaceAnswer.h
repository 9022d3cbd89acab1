#pragma once
// The answer to the export's question before it replaces files, given
// without a dialog, and the questions it was asked. Header only: the support
// library links none of the code it helps to check.

#include <cstddef>
#include <string>
#include <vector>

#include "poi/PoiExport.h"

namespace tarvik::testing_support {

class TReplaceAnswer : public TPoiExportListener {
 public:
  explicit TReplaceAnswer(bool replace) : replace_(replace) {}
  // Each question as "folder: name, name", in the order asked.
  bool ReplaceFiles(const std::string& folder, const std::vector<std::string>& names) override {
    std::string question = folder + ": ";
    for (std::size_t i = 0; i < names.size(); ++i) question += (i == 0 ? "" : ", ") + names[i];
    asked.push_back(question);
    return replace_;
  }
  std::vector<std::string> asked;

 private:
  bool replace_;
};

}  // namespace tarvik::testing_support
