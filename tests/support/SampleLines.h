#pragma once
// The sample cache line the tests share, and the POI line it gives with the
// initial settings (every comment part, text length 40, bounds around it).
// Its name holds a comma inside quotes, so it shows the field splitting too.

#include <string>

namespace tarvik::testing_support {

inline const std::string kMill = "x,\"Mill, old\",x,x,x,47.5,8.25,Traditional,Small,W1";
inline const std::string kMillPoi = "8.2500000,47.5000000,\"W1;Trad;Smal;Mill, old\"";

}  // namespace tarvik::testing_support
