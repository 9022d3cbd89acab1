#include "convert/LineFailure.h"

#include <stdexcept>

#include "platform/Exceptions.h"

namespace tarvik {

void RaiseLineFailure(const TLineFailure& failure) {
  switch (failure.kind) {
    case TLineFailureKind::MissingField:
      throw EStringListError(failure.index);
    case TLineFailureKind::NotAFloat:
      throw EConvertError::NotAFloat(failure.text);
    case TLineFailureKind::NotAnInteger:
      throw EConvertError::NotAnInteger(failure.text);
    case TLineFailureKind::Overflow:
      throw EOverflow();
    case TLineFailureKind::None:
      break;
  }
  throw std::logic_error("RaiseLineFailure without a failure");
}

}  // namespace tarvik
