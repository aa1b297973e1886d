// SPICE2-style printed listings: the page banner, column headings, transient re-sampling at
// the print step, and the engineering-notation formatter.
#pragma once
#include <cstddef>
#include <string>

struct Plot;
struct DataVector;

// Heading index set by the page banner: 0 transient, 1 AC (and noise), 2 DC transfer curves,
// 3 to 7 the distortion products, 8 noise, 9 unknown.
extern int ft_heading_index;

// The value in engineering notation ("4.70N", "2.20Meg"), written into out (size bytes).
void ft_engfmt(int extraDigits, char *out, size_t size, double value);

// Prints the banner of a plot's page through the paged output and sets the heading index.
void ft_print_header(Plot *plot, int width);

// The column-heading line of items[first] up to items[end - 1], ending in "\tINDEX".
std::string ft_print_colheads(DataVector *const *items, int first, int end);
// One column heading, formatted with "%-16.15s" (real) or "%-16.15sIMAGINARY\t\t" (complex);
// a name longer than the column is written whole, followed by a blank.
std::string ft_print_colname(const char *name, int vectorType, int isComplex);
// v(a)-v(b) becomes v(a,b), in place.
void ft_colname_diff(std::string &name);

// The items of one page re-sampled at the current plot's print step (items[0] is the scale):
// the copies, with their common length in *length; the items themselves when no re-sampling
// applies; none when printing must stop (after the message). The copies are kept until
// ft_free_resampled.
DataVector **ft_resample(DataVector **items, int count, int *length);
void ft_free_resampled();
