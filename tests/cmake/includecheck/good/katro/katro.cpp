// tool
#include "katro/engine.h"
#include "engine.h"
