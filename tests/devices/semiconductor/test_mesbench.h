// Shared by the MES device tests: the instance record of a circuit's instance and a relative
// comparison.
#pragma once
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "devices/semiconductor/mes/mesdefs.h"
#include "tests/devices/semiconductor/semibench.h"

namespace mesbench {

inline MESinstance *mes(Instance *i) { return reinterpret_cast<MESinstance *>(i); }

using semibench::expect_near_rel;

}  // namespace mesbench
