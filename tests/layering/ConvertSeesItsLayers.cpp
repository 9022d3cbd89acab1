// Compiled with the include paths of the conversion's sources: the headers of
// what the conversion links are there.
#include "convert/ConvertCacheList.h"
#include "panes/TextPane.h"
#include "platform/Exceptions.h"
