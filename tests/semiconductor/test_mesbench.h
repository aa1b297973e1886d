// Shared by the MES device tests: the instance record of a circuit's instance and a relative
// comparison.
#pragma once
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "devices/semiconductor/mes/mesdefs.h"

namespace mesbench {

inline MESinstance *mes(Instance *i) { return reinterpret_cast<MESinstance *>(i); }

inline void expect_near_rel(double actual, double expected, double rel, const std::string &what = "")
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * rel) << what << " expected " << expected;
}

}  // namespace mesbench
