// program
#include "frontend/cmd.h"
#include "base/words.h"
#include <windows.h>
