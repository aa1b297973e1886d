// Number reading in the deck's and the command language's syntax, with every scale suffix,
// and the printing of numbers with the configured digits.
#include "fetest.h"

#include <cstring>

#include "base/cpvariable.h"
#include "base/ftnumber.h"

namespace {

// The text in rest is compared as a string, so "" means the whole input was consumed. A failed
// read does not always leave the cursor at the start: "abc" leaves it there, while "-" is used up
// although error is 1.
struct ReadCase {
    const char *text;
    // Passed on as the third argument of inp_readnumber. In the mode 1 rows leading blanks are
    // skipped and the delimiter after the number is consumed too, so "5p, 6" leaves "6", where a
    // mode 0 read of "12,3" leaves ",3".
    int mode;
    double value;
    int error;
    const char *rest;  // what the cursor points at afterwards
};

// Values derived by hand: mantissa × 10^(exponent + scale), mil × 25.4e-6.
const ReadCase readCases[] = {
    {"10k", 0, 1e4, 0, ""},
    {"1.5meg", 0, 1.5e6, 0, ""},
    {"3MEGHZ", 0, 3e6, 0, ""},
    {"2m", 0, 2e-3, 0, ""},
    {"2M", 0, 2e-3, 0, ""},
    {"1mil", 0, 25.4e-6, 0, ""},
    {"3MIL", 0, 76.2e-6, 0, ""},
    {"1f", 0, 1e-15, 0, ""},
    {"1p", 0, 1e-12, 0, ""},
    {"1n", 0, 1e-9, 0, ""},
    {"4.7uF", 0, 4.7e-6, 0, ""},
    {"4.7uF 5", 0, 4.7e-6, 0, " 5"},
    {"10pF)", 0, 10e-12, 0, ")"},
    {"2K", 0, 2e3, 0, ""},
    {"1g", 0, 1e9, 0, ""},
    {"1T", 0, 1e12, 0, ""},
    {"7x", 0, 7, 0, ""},         // a letter that is no suffix adds nothing
    {"-1.5e-3", 0, -1.5e-3, 0, ""},
    {"+-5", 0, -5, 0, ""},
    {"2d2", 0, 200, 0, ""},
    {"2D-2", 0, 0.02, 0, ""},
    {"1e", 0, 1, 0, ""},
    {"1e3k", 0, 1e6, 0, ""},     // an exponent and a scale letter both count
    {"1.15", 0, 1.15, 0, ""},
    {"12,3", 0, 12, 0, ",3"},
    {".", 0, 0, 0, ""},
    {"5.", 0, 5, 0, ""},
    {"-", 0, 0, 1, ""},
    {"abc", 0, 0, 1, "abc"},
    {"1:2", 0, 0, 1, "1:2"},
    {"1.5:2", 0, 0, 1, "1.5:2"},
    {"5p, 6", 1, 5e-12, 0, "6"},
    {"  10meg)", 1, 1e7, 0, ""},
    {"x1 2", 1, 0, 1, "2"},
    {"1:2 3", 1, 0, 1, "1:2 3"},
    {"", 1, 0, 1, ""},
};

}  // namespace

TEST(Numbers, DeckNumbers)
{
    for (const ReadCase &c : readCases) {
        // The reader takes a char **, so each literal is copied first. The cursor moves along the
        // copy, and text keeps the start of the block for the free.
        char *text = dup_string(c.text);
        char *cursor = text;
        // Starting from -1, which no row expects, shows up a call that leaves error unset.
        int error = -1;
        double value = inp_readnumber(&cursor, &error, c.mode);
        EXPECT_EQ(error, c.error) << c.text;
        // Equality here allows a few units in the last place, because mantissa and scale are
        // multiplied in floating point.
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_STREQ(cursor, c.rest) << c.text;
        vtmem_free(&text);
    }
}

TEST(Numbers, DelimiterScans)
{
    const char *text = "10pF)x";
    // The result points at the delimiter itself, here the ")" at index 4, not at the character
    // after it.
    EXPECT_EQ(inp_skipdelim(text), text + 4);
    EXPECT_EQ(*inp_skipdelim("abc"), '\0');
    // The answer is 1 when the first delimiter met is a colon. In "a b:c" the blank comes first,
    // so the later colon does not count.
    EXPECT_EQ(inp_firstdelim("a:b"), 1);
    EXPECT_EQ(inp_firstdelim("a b:c"), 0);
    EXPECT_EQ(inp_firstdelim(""), 0);
}

namespace {

// With whole set to 1 the number must take up the entire text: "10v" fails, while with 0 the
// letters of "3.3v" are swallowed. Rows with number false have no rest to compare.
struct ParseCase {
    const char *text;
    int whole;
    bool number;
    double value;
    const char *rest;
};

// These rules differ from the deck's: "2d2" is 2 here but 200 there. An exponent may have a
// fraction, so "1e0.5" is 10^0.5, about 3.162, and the 5 in "10k5" is skipped without changing the
// value.
const ParseCase parseCases[] = {
    {"1meg", 0, true, 1e6, ""},
    {"1M", 0, true, 1e-3, ""},
    {"2mil", 0, true, 2 * 25.4e-6, ""},
    {"2MIL", 0, true, 2 * 25.4e-6, ""},
    {"10k5", 0, true, 10e3, ""},
    {".5", 0, true, 0.5, ""},
    {"-.5", 0, true, -0.5, ""},
    {"3.3v", 0, true, 3.3, ""},
    {"1f", 0, true, 1e-15, ""},
    {"1p", 0, true, 1e-12, ""},
    {"1n", 0, true, 1e-9, ""},
    {"1u", 0, true, 1e-6, ""},
    {"1G", 0, true, 1e9, ""},
    {"1t", 0, true, 1e12, ""},
    {"1e3", 0, true, 1e3, ""},
    {"1E-3x", 0, true, 1e-3, ""},
    {"1e0.5", 0, true, 3.1622776601683795, ""},
    {"2d2", 0, true, 2, ""},        // "d" is no exponent here
    {"5 x", 0, true, 5, " x"},
    {"5)", 0, true, 5, ")"},
    {"10", 1, true, 10, ""},
    {"10v", 1, false, 0, nullptr},
    {"5 x", 1, false, 0, nullptr},
    {"1:2", 0, false, 0, nullptr},
    {"1,2", 1, false, 0, nullptr},
    {"1u,2u]]", 0, true, 1e-6, ",2u]]"},  // a comma ends a number inside an expression
    {"abc", 0, false, 0, nullptr},
    {".", 0, false, 0, nullptr},
    {"-", 0, false, 0, nullptr},
    {"", 0, false, 0, nullptr},
};

}  // namespace

TEST(Numbers, CommandNumbers)
{
    for (const ParseCase &c : parseCases) {
        char *text = dup_string(c.text);
        char *cursor = text;
        // A null result means no number; otherwise the value is read through the pointer before
        // the next call.
        double *value = numparse(&cursor, c.whole);
        EXPECT_EQ(value != nullptr, c.number) << c.text;
        if (value && c.number) {
            EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
            EXPECT_STREQ(cursor, c.rest) << c.text;
        }
        // Tested on the actual result rather than on c.number, so the cursor rule is checked
        // whenever numparse refuses a text.
        if (!value) {
            EXPECT_EQ(cursor, text) << c.text;  // no number: the cursor stays
        }
        vtmem_free(&text);
    }
}

TEST(Numbers, StrictNumbersNeedAnUnderscoreAfterDigits)
{
    // This is a global that numparse reads, so it has to be put back to 0 at the end or later
    // tests would parse strictly. The checks in between are EXPECT, which do not leave the test
    // early.
    ft_strictnumparse = 1;
    struct Case {
        const char *text;
        bool number;
    };
    // What counts is the character just before the trailing letters. In "10kv" the scale letter k
    // already separates v from the digits, but in "1e5v" the v directly follows the exponent's
    // digit.
    const Case cases[] = {{"10v", false}, {"10_v", true}, {"10kv", true}, {"10", true},
                          {"1e5v", false}};
    for (const Case &c : cases) {
        char *text = dup_string(c.text);
        char *cursor = text;
        EXPECT_EQ(numparse(&cursor, 0) != nullptr, c.number) << c.text;
        vtmem_free(&text);
    }
    ft_strictnumparse = 0;
}

TEST(Numbers, Printing)
{
    struct Case {
        int digits;
        double value;
        const char *text;
    };
    // A negative number gives up one decimal to its sign, so both signs print equally wide: with 3
    // digits, "1.235e+03" and "-1.23e+03" are 9 characters each.
    const Case cases[] = {
        {6, 1234.5, "1.234500e+03"},
        {6, -1234.5, "-1.23450e+03"},
        {1, 1234.5, "1.234500e+03"},   // 1 or less: the default
        {-1, 0.5, "5.000000e-01"},
        {3, 1234.56, "1.235e+03"},
        {3, -1234.56, "-1.23e+03"},
        {10, 1e-300, "1.0000000000e-300"},
    };
    for (const Case &c : cases) {
        // The digit count stays set until the next call, so it must precede the formatting of each
        // row.
        ft_setnumdigits(c.digits);
        EXPECT_STREQ(ft_fmtnumber(c.value), c.text) << c.digits << " " << c.value;
    }
    ft_setnumdigits(400);  // more digits than the buffer holds: cut, never overrun
    // In full, 1.0 would need 406 characters: "1.", 400 decimals and "e+00".
    EXPECT_EQ(std::strlen(ft_fmtnumber(1.0)), 255u);
    // Leaves six digits set for later tests, the same count that a setting of 1 falls back to.
    ft_setnumdigits(6);
}
