// The part-parameter inquiry of the expression function param: a parameter of the current
// circuit's instance or model, found by names.
#pragma once

struct ParmValue;

// -1 without a current circuit, when no instance or model has the name, when the keyword names
// no parameter of its type's table, or when the value cannot be had; else the parameter id,
// with the value copied into the result.
int inp_ask_part_param(char **name, const char *keyword, ParmValue *result);
