// The built-in code model "poly": a polynomial controlled source whose coefficients follow the
// SPICE2 POLY term order.
#pragma once
#include "events/mifdefs.h"

void poly_model_function(CodeModelCall *call);
double poly_power(double x, int n);
// Advances n exponents to the next term of the order.
void poly_next_exponents(int *exponents, int n);
