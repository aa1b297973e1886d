// Helpers shared by the calculator's source files only.
#pragma once
#include <cstddef>

#include "base/vtmem.h"
#include "output/vecdefs.h"

// Result arrays are zero-filled and never null, also for an empty argument (the allocator
// answers a request of 0 bytes with null, which would read as a failure).
inline double *cx_alloc_real(int length)
{
    return static_cast<double *>(vtmem_calloc(length > 0 ? size_t(length) : 1, sizeof(double)));
}

inline VecComplex *cx_alloc_complex(int length)
{
    return static_cast<VecComplex *>(vtmem_calloc(length > 0 ? size_t(length) : 1, sizeof(VecComplex)));
}

// Element i of an operand seen as complex: a real operand counts as (x, 0).
inline VecComplex cx_element(const void *data, int type, int i)
{
    if (type == 1)
        return VecComplex{static_cast<const double *>(data)[i], 0.0};
    return static_cast<const VecComplex *>(data)[i];
}
