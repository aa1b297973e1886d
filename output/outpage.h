// Paged output of listings: the command interpreter's output writer when it is installed, the
// program's output stream as it is otherwise.
#pragma once
#include <string>

void out_page_init();
void out_page_text(const char *text);
inline void out_page_text(const std::string &text) { out_page_text(text.c_str()); }
// Formats without a length limit and sends the text through out_page_text.
void out_page_printf(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// printf into a string, without a length limit.
std::string out_format(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
