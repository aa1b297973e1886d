// frame
#pragma once
#include "devices/semiconductor/limit.h"
#include "kernel/sparse/spcore.h"
