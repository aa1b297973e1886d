// tool
#include "base/errcode.h"
#include "base/words.h"
