// String helpers shared by every subsystem: copies on the allocator, prefix and substring
// tests, case folding and the card tokenizer next_token.
#include <cctype>
#include <cstring>

#include "base/vtmem.h"

static int fold(char c) { return std::tolower(static_cast<unsigned char>(c)); }
static bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

char *dup_string(const char *text)
{
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    char *copy = static_cast<char *>(vtmem_malloc(length + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, length + 1);
    return copy;
}

int prefix(const char *p, const char *s)
{
    if (!p || !s)
        return 0;
    while (*p && *p == *s) {
        ++p;
        ++s;
    }
    return *p == '\0';
}

int prefix_nocase(const char *p, const char *s)
{
    if (!p || !s)
        return 0;
    while (*p && fold(*p) == fold(*s)) {
        ++p;
        ++s;
    }
    return *p == '\0';
}

int equal_nocase(const char *a, const char *b)
{
    if (!a || !b)
        return 0;
    while (*a && fold(*a) == fold(*b)) {
        ++a;
        ++b;
    }
    return *a == '\0' && *b == '\0';
}

int substring(const char *pattern, const char *text)
{
    if (!pattern || !text || !*pattern || !*text)
        return 0;
    return std::strstr(text, pattern) != nullptr;
}

void append_char(char *text, int character)
{
    size_t length = std::strlen(text);
    text[length] = static_cast<char>(character);
    text[length + 1] = '\0';
}

// No sign and no overflow test; the digits wrap modulo 2^32 instead of overflowing.
int scan_int(const char *text)
{
    uint32_t value = 0;
    if (!text)
        return 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<uint32_t>(*text - '0');
    return static_cast<int>(value);
}

void lower_string(char *text)
{
    if (!text)
        return;
    for (; *text; ++text)
        *text = static_cast<char>(fold(*text));
}

// The next word of a card: blanks and commas separate words, except commas inside
// parentheses, so "v(1,2)" is one word. A word is copied whole, however long.
char *next_token(char **cursor)
{
    if (!cursor || !*cursor)
        return nullptr;
    char *s = *cursor;
    while (is_blank(*s) || *s == ',')
        ++s;
    *cursor = s;
    if (!*s)
        return nullptr;

    const char *start = s;
    int depth = 0;
    for (; *s && !is_blank(*s); ++s) {
        if (*s == '(')
            ++depth;
        else if (*s == ')')
            --depth;
        if (*s == ',' && depth < 1)
            break;
    }
    size_t length = static_cast<size_t>(s - start);

    while (is_blank(*s) || *s == ',')
        ++s;
    *cursor = s;

    char *word = static_cast<char *>(vtmem_malloc(length + 1));
    if (!word)
        return nullptr;
    std::memcpy(word, start, length);
    word[length] = '\0';
    return word;
}

void copy_bytes(const void *source, void *destination, size_t count)
{
    if (count)
        std::memmove(destination, source, count);
}

void zero_bytes(void *block, long count)
{
    if (count > 0)
        std::memset(block, 0, static_cast<size_t>(count));
}
