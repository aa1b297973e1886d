// Reading numbers with engineering scale suffixes (deck syntax and command syntax) and
// printing numbers with the configured number of digits.
#pragma once
#include <cstdint>

#include "base/errcode.h"

// The next card token, a new string the caller frees, cut off the cursor at the delimiters
// " \t(),="; with gobble the '=', ')' and ',' after it are passed over as well.
ErrorCode inp_get_token(char **cursor, char **token, int gobble);

// Deck numbers. mode 1 (token mode): the next card token is cut off the cursor and read;
// mode 0: the number is read in place and the cursor left at the first delimiter after it and
// the letters that follow. *error is 0 on success and 1 when the text is not a number.
double inp_readnumber(char **cursor, int *error, int mode);
char *inp_skipdelim(const char *text);  // first delimiter of a number, or the end of the text
int inp_firstdelim(const char *text);   // 1 when a ':' comes before the first delimiter

// Command numbers: the value read at the cursor (moved past it), or none. With whole set the
// number must end the text; without, a ',' ends it. The value lives in static storage until
// the next call.
double *numparse(char **cursor, int whole);

extern int32_t ft_numdigits;  // digits of printed numbers, 6 at start; 1 or less: the default
void ft_setnumdigits(int digits);
// "%.*le" with the configured digits (6 when 1 or less), one fewer for a negative value. The
// text lives in a buffer shared by every call.
char *ft_fmtnumber(double value);
