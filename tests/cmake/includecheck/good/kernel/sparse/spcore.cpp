// solver
#include "spcore.h"

#include <vector>
