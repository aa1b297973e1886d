// The text form of vector dimensions: written "3,4", read in the comma or the bracketed form.
#include "output/vecdefs.h"

#include <cctype>
#include <cstdio>

#include "base/shellsvc.h"

const char *dims_to_text(const int32_t *dims, int count)
{
    static char buf[MAXDIMS * 12 + 1];
    if (!dims || count < 1)
        return nullptr;
    if (count > MAXDIMS)
        count = MAXDIMS;
    int used = 0;
    for (int i = 0; i < count; i++)
        used += std::snprintf(buf + used, sizeof buf - size_t(used), i ? ",%d" : "%d", int(dims[i]));
    return buf;
}

// The comma form is "2,3" (what dims_to_text writes); the bracketed form "[2][3]" is chosen by
// an opening '['. Text left over after the last number is a syntax error in both forms.
int dims_parse(const char *text, int32_t *dims, int *count)
{
    *count = 0;
    if (!text)
        return 0;
    auto skip_space = [&text] {
        while (*text && std::isspace(static_cast<unsigned char>(*text)))
            text++;
    };
    skip_space();
    if (!*text)
        return 0;
    bool bracketed = false;
    if (*text == '[') {
        bracketed = true;
        text++;
    }
    int n = 0;
    for (;;) {
        skip_space();
        if (n >= MAXDIMS) {
            StreamPrintf(OutputStream, "Error: maximum of %d dimensions allowed.\n", MAXDIMS);
            *count = 0;
            return 1;
        }
        long value = 0;
        while (std::isdigit(static_cast<unsigned char>(*text))) {
            if (value < 100000000)
                value = value * 10 + (*text - '0');
            text++;
        }
        dims[n++] = int32_t(value);
        skip_space();
        if (bracketed) {
            if (*text != ']')
                break;
            text++;
            skip_space();
            if (!*text) {
                *count = n;
                return 0;
            }
            if (*text != '[')
                break;
            text++;
        } else {
            if (!*text) {
                *count = n;
                return 0;
            }
            if (*text != ',')
                break;
            text++;
        }
    }
    *count = 0;
    return 1;
}
