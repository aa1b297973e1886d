// limiting
#pragma once
#include "kernel/sparse/spcore.h"
