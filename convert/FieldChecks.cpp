#include "convert/FieldChecks.h"

#include "convert/DecimalFromText.h"
#include "convert/IntegerText.h"

namespace tarvik {

void CheckBoundText(std::string_view text) { StoreAsDouble(DecimalFromText(text)); }

void CheckLengthText(std::string_view text) { IntegerFromText(text); }

}  // namespace tarvik
