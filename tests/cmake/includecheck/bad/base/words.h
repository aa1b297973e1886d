// words
#pragma once
#include "../kernel/ckt.h"
