// Compiled with the include paths of the conversion's sources: the file code
// is not among what the conversion links, so its header must not be found.
#include "files/FileText.h"
