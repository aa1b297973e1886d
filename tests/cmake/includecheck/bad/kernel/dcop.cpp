// operating point
#include "kernel/ckt.h"

#include "output/vec.h"
