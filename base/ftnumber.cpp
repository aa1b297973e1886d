// Number reading with engineering scale suffixes, in the deck's syntax (inp_readnumber) and in
// the command language's (numparse), and the printing of numbers with the configured digits.
#include "base/ftnumber.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"

static bool is_token_delimiter(char c)
{
    return c == ' ' || c == '\t' || c == '(' || c == ')' || c == ',' || c == '=';
}

ErrorCode inp_get_token(char **cursor, char **token, int gobble)
{
    char *p = *cursor;
    while (*p && is_token_delimiter(*p))
        p++;
    char *start = p;
    while (*p && !is_token_delimiter(*p))
        p++;
    size_t length = (size_t)(p - start);
    char *text = (char *)vtmem_malloc(length + 1);
    memcpy(text, start, length);
    text[length] = '\0';
    *token = text;
    // a '(' is never passed over here, so the next call starts at it
    while (*p == ' ' || *p == '\t' || (gobble && (*p == '=' || *p == ')' || *p == ',')))
        p++;
    *cursor = p;
    return OK;
}

int32_t ft_numdigits = 6;

namespace {

const char NUMBER_DELIMITERS[] = " \t()^+-*/,";

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_delimiter(char c)
{
    return c != '\0' && std::strchr(NUMBER_DELIMITERS, c) != nullptr;
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The mantissa is kept as its decimal digits and a power of ten, and the value is made by one
// correctly rounded conversion, so that 1.15 reads as the same double as the literal 1.15 and
// both builds give the same bits.
struct Decimal {
    std::string digits;
    long power = 0;  // of the last digit

    void add(char digit) { digits.push_back(digit); }
    double value(long extraPower) const
    {
        if (digits.empty())
            return 0.0;
        long exponent = power + extraPower;
        if (exponent > 100000)
            exponent = 100000;
        if (exponent < -100000)
            exponent = -100000;
        std::string text = digits + "e" + std::to_string(exponent);
        return std::strtod(text.c_str(), nullptr);
    }
};

long read_exponent_digits(const char *&s)
{
    long value = 0;
    while (is_digit(*s)) {
        if (value < 1000000)
            value = value * 10 + (*s - '0');
        s++;
    }
    return value;
}

// Scale letter at s: its power of ten, how many characters it takes and whether it is mil.
// No scale letter: 0 characters.
struct Scale {
    int power;
    int length;
    bool mil;
};

Scale scale_at(const char *s, bool megAndMilOnly3)
{
    switch (lower(*s)) {
    case 'f': return {-15, 1, false};
    case 'p': return {-12, 1, false};
    case 'n': return {-9, 1, false};
    case 'u': return {-6, 1, false};
    case 'k': return {3, 1, false};
    case 'g': return {9, 1, false};
    case 't': return {12, 1, false};
    case 'm':
        if (lower(s[1]) == 'e' && lower(s[2]) == 'g')
            return {6, megAndMilOnly3 ? 3 : 1, false};
        if (lower(s[1]) == 'i' && lower(s[2]) == 'l')
            return {-6, megAndMilOnly3 ? 3 : 1, true};
        return {-3, 1, false};
    default: return {0, 0, false};
    }
}

enum DeckResult { DECK_OK, DECK_NOT_A_NUMBER, DECK_COLON };

// One deck number at text. end: after the number and its trailing letters, or after the sign
// when there is no number.
DeckResult read_deck_number(const char *text, double *value, const char **end)
{
    const char *s = text;
    bool negative = false;
    if (*s == '+')
        s++;
    if (*s == '-') {
        negative = true;
        s++;
    }
    *value = 0.0;
    if (!is_digit(*s) && *s != '.') {
        *end = s;
        return DECK_NOT_A_NUMBER;
    }
    Decimal mantissa;
    while (is_digit(*s))
        mantissa.add(*s++);
    double sign = negative ? -1.0 : 1.0;
    if (!*s) {
        *value = sign * mantissa.value(0);
        *end = s;
        return DECK_OK;
    }
    if (inp_firstdelim(s))
        return DECK_COLON;
    if (*s == '.') {
        s++;
        if (!*s) {
            *value = sign * mantissa.value(0);
            *end = s;
            return DECK_OK;
        }
        while (is_digit(*s)) {
            mantissa.add(*s++);
            mantissa.power--;
        }
    }
    long exponent = 0;
    if (*s == 'e' || *s == 'E' || *s == 'd' || *s == 'D') {
        s++;
        if (*s == '+')
            s++;
        long exponentSign = 1;
        if (*s == '-') {
            exponentSign = -1;
            s++;
        }
        exponent = exponentSign * read_exponent_digits(s);
    }
    Scale scale = scale_at(s, false);
    double result = mantissa.value(exponent + scale.power);
    if (scale.mil)
        result *= 25.4;
    while (*s && !is_delimiter(*s))
        s++;
    *value = sign * result;
    *end = s;
    return DECK_OK;
}

}  // namespace

char *inp_skipdelim(const char *text)
{
    while (*text && !is_delimiter(*text))
        text++;
    return const_cast<char *>(text);
}

int inp_firstdelim(const char *text)
{
    for (; *text && !is_delimiter(*text); text++)
        if (*text == ':')
            return 1;
    return 0;
}

double inp_readnumber(char **cursor, int *error, int mode)
{
    int ignored = 0;
    if (!error)
        error = &ignored;
    *error = 0;
    char *start = *cursor;
    double value = 0.0;
    const char *end = nullptr;
    if (mode) {
        char *token = nullptr;
        ErrorCode code = inp_get_token(cursor, &token, 1);
        if (code) {
            *error = code;
            vtmem_free(&token);
            return 0.0;
        }
        DeckResult result = read_deck_number(token ? token : "", &value, &end);
        vtmem_free(&token);
        if (result == DECK_COLON)
            *cursor = start;
        if (result != DECK_OK) {
            *error = 1;
            return 0.0;
        }
        return value;
    }
    DeckResult result = read_deck_number(start, &value, &end);
    if (result == DECK_COLON) {
        *error = 1;
        return 0.0;
    }
    *cursor = const_cast<char *>(end);
    if (result == DECK_NOT_A_NUMBER) {
        *error = 1;
        return 0.0;
    }
    return value;
}

double *numparse(char **cursor, int whole)
{
    static double result;
    const char *s = *cursor;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    if (!is_digit(*s) && !(*s == '.' && is_digit(s[1])))
        return nullptr;

    Decimal mantissa;
    bool lastWasDigit = false;
    while (is_digit(*s)) {
        mantissa.add(*s++);
        lastWasDigit = true;
    }
    if (*s == '.') {
        s++;
        lastWasDigit = false;
        while (is_digit(*s)) {
            mantissa.add(*s++);
            mantissa.power--;
            lastWasDigit = true;
        }
    }

    double value;
    if (*s == 'e' || *s == 'E') {
        // the exponent is read as the mantissa is, fraction digits included
        s++;
        lastWasDigit = false;
        bool exponentNegative = false;
        if (*s == '+' || *s == '-')
            exponentNegative = *s++ == '-';
        Decimal exponent;
        while (is_digit(*s)) {
            exponent.add(*s++);
            lastWasDigit = true;
        }
        bool fraction = false;
        if (*s == '.' && is_digit(s[1])) {
            s++;
            fraction = true;
            while (is_digit(*s)) {
                exponent.add(*s++);
                exponent.power--;
                lastWasDigit = true;
            }
        }
        double e = exponent.value(0);
        if (exponentNegative)
            e = -e;
        if (fraction) {
            value = mantissa.value(0) * std::pow(10.0, e);
        } else {
            long power = e > 100000 ? 100000 : (e < -100000 ? -100000 : static_cast<long>(e));
            value = mantissa.value(power);
        }
    } else {
        Scale scale = scale_at(s, true);
        if (scale.length) {
            s += scale.length;
            lastWasDigit = false;
        }
        value = mantissa.value(scale.power);
        if (scale.mil)
            value *= 25.4;
    }

    // A ':' makes a name of the text (subcircuit names such as 1:2). A ',' only refuses a
    // text that must be a number as a whole: inside an expression it ends the number, as in
    // the range [[1u,2u]].
    if (*s == ':')
        return nullptr;
    if (whole && *s)
        return nullptr;
    if (ft_strictnumparse && *s && lastWasDigit && *s != '_')
        return nullptr;
    while ((*s >= 'a' && *s <= 'z') || (*s >= 'A' && *s <= 'Z') || is_digit(*s) || *s == '_')
        s++;

    result = negative ? -value : value;
    *cursor = const_cast<char *>(s);
    if (ft_debug.parser)
        StreamPrintf(ErrorStream, "numparse: got %e, left = %s\n", result, s);
    return &result;
}

void ft_setnumdigits(int digits)
{
    ft_numdigits = digits;
}

char *ft_fmtnumber(double value)
{
    static char *buffer = nullptr;
    constexpr size_t SIZE = 256;
    if (!buffer)
        buffer = static_cast<char *>(vtmem_malloc(SIZE));
    int digits = ft_numdigits <= 1 ? 6 : ft_numdigits;
    if (value < 0)
        digits--;
    std::snprintf(buffer, SIZE, "%.*le", digits, value);
    return buffer;
}
