#include "convert/LineFailure.h"

#include <exception>
#include <stdexcept>

namespace tarvik {

namespace {

// Each failure with its exception and its message, side by side.
struct TFailureForms {
  void (*raise)(const TLineFailure&);  // throws, always
  void (*message)(const TLineFailure&, TMessageEncoding, std::string&);
};

constexpr TFailureForms kForms[] = {
    // None
    {[](const TLineFailure&) { throw std::logic_error("RaiseLineFailure without a failure"); },
     [](const TLineFailure&, TMessageEncoding, std::string&) {}},
    // MissingField
    {[](const TLineFailure& f) { throw EStringListError(f.index); },
     [](const TLineFailure& f, TMessageEncoding e, std::string& out) {
       AppendListIndexMessage(f.index, e, out);
     }},
    // NotAFloat
    {[](const TLineFailure& f) { throw EConvertError::NotAFloat(f.text); },
     [](const TLineFailure& f, TMessageEncoding e, std::string& out) {
       AppendNotAFloatMessage(f.text, e, out);
     }},
    // NotAnInteger
    {[](const TLineFailure& f) { throw EConvertError::NotAnInteger(f.text); },
     [](const TLineFailure& f, TMessageEncoding e, std::string& out) {
       AppendNotAnIntegerMessage(f.text, e, out);
     }},
    // Overflow
    {[](const TLineFailure&) { throw EOverflow(); },
     [](const TLineFailure&, TMessageEncoding e, std::string& out) { AppendOverflowMessage(e, out); }},
    // Other
    {[](const TLineFailure& f) { throw std::runtime_error(std::string(f.text)); },
     [](const TLineFailure& f, TMessageEncoding, std::string& out) { out.append(f.text); }},
};

const TFailureForms& FormsOf(const TLineFailure& failure) {
  return kForms[static_cast<std::size_t>(failure.kind)];
}

}  // namespace

void RaiseLineFailure(const TLineFailure& failure) {
  FormsOf(failure).raise(failure);
  std::terminate();  // not reached: every raise throws
}

void AppendLineFailureMessage(const TLineFailure& failure, TMessageEncoding encoding,
                              std::string& out) {
  FormsOf(failure).message(failure, encoding, out);
}

}  // namespace tarvik
