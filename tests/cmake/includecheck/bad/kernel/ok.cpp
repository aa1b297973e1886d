// no fault
#include "base/words.h"
