// Rawfiles: whole plots written and read back, and the writer a running analysis feeds point by point.
#pragma once
#include <cstdio>

struct Plot;
struct DataVector;
struct RunDescriptor;

// 0, or -1 when the file could not be opened or written (reported with its name).
int rawfile_write(const char *path, Plot *plot, int append, int binary);
Plot *rawfile_read(const char *path);  // last plot first, linked through next; none on failure
void rawfile_dims(DataVector *v, const char *text);

// The characters printf's "%.*e" gives the value, written with a terminating nul into a buffer
// of RAWFILE_NUMBER_SIZE bytes; the count of characters. Precision 0 to 60.
constexpr int RAWFILE_NUMBER_SIZE = 96;
int rawfile_number(char *buffer, double value, int precision);

// Run-time writer.
void OUTwriteHeader(RunDescriptor *run);
void OUTwritePointIndex(FILE *file, int index);
void OUTwriteReal(FILE *file, int binary, double value);
void OUTwriteComplex(FILE *file, int binary, double real, double imaginary);
void OUTendPoint(FILE *file);
// A whole point in one write: the index (ASCII only) and `count` values, each a real or, when
// isComplex, a (real, imaginary) pair, as the calls above would give them one by one.
void OUTwritePoint(FILE *file, int binary, int index, const double *values, int count, int isComplex);
// Room for the text of points of `count` values, made before the first point.
void OUTreservePoint(int count);
void OUTfixPointCount(RunDescriptor *run);
