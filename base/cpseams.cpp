// The table through which later front-end modules and other subsystems serve the reader and
// the variables; every slot starts empty.
#include "base/cpseams.h"

FrontEndSeams cp_seams = {};
