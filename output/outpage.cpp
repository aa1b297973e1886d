// Paged output of listings, over the front end's output-writer seam.
#include "output/outpage.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/cpseams.h"
#include "base/shellsvc.h"

// Formats text without a length limit and passes it to the installed output writer, or to the
// output stream when there is none; the printf-style calls build a string first.
void out_page_init()
{
    if (cp_seams.outInit)
        cp_seams.outInit();
}

void out_page_text(const char *text)
{
    if (!text)
        return;
    if (cp_seams.outText)
        cp_seams.outText(text);
    else
        StreamPuts(text, OutputStream);
}

static std::string vformat(const char *format, va_list args)
{
    // The first pass uses up its list, so it works on a copy and leaves args for the second.
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    // A length of 511 still fits beside the terminator; 512 does not.
    if (size_t(n) < sizeof small)
        return std::string(small, size_t(n));
    std::vector<char> big(size_t(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), size_t(n));
}

std::string out_format(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    return text;
}

void out_page_printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    out_page_text(text);
}
