#include "convert/LineFailure.h"

namespace tarvik {

void AppendLineFailureMessage(const TLineFailure& failure, TMessageEncoding encoding, std::string& out) {
  switch (failure.kind) {
    case TLineFailureKind::None:
      return;
    case TLineFailureKind::MissingField:
      return AppendListIndexMessage(failure.index, encoding, out);
    case TLineFailureKind::NotAFloat:
      return AppendNotAFloatMessage(failure.text, encoding, out);
    case TLineFailureKind::NotAnInteger:
      return AppendNotAnIntegerMessage(failure.text, encoding, out);
    case TLineFailureKind::Overflow:
      return AppendOverflowMessage(encoding, out);
    case TLineFailureKind::Other:
      out.append(failure.text);
      return;
  }
}

}  // namespace tarvik
