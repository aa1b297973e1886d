// String helpers: one table of cases over every helper, then the byte helpers and the
// unbounded token length of next_token.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/vtmem.h"

namespace {

// The values index the names in helper_name, so the order of both lists must agree. A new helper
// also needs its own case in the switch of TableOfCases, or its rows check nothing.
enum Helper { PREFIX, PREFIX_NOCASE, EQUAL_NOCASE, SUBSTRING, SCAN_INT, NEXT_TOKEN, LOWER, DUP, APPEND };

// Which fields count depends on the helper; the rest are fillers. The argument a may be null, but
// only for helpers that are handed c.a directly, since the others work on a buffer copy.
struct Case {
    Helper helper;
    const char *a;
    const char *b;       // second argument; for APPEND the character
    int result;          // the 1/0 or integer answer
    const char *text;    // the string answer (NULL: none)
    const char *rest;    // NEXT_TOKEN: where the cursor is left
};

// An empty string is a prefix of anything but a substring of nothing. "aab" in "aaab" needs the
// search to restart one character on after a partial match. 4294967297 is 2^32 + 1 and so wraps to
// 1. In "v(1,2) , x" the comma inside the parentheses stays in the word, and the separators after
// it are skipped, leaving the cursor on "x".
const Case cases[] = {
    {PREFIX, "", "anything", 1, nullptr, nullptr},
    {PREFIX, "", "", 1, nullptr, nullptr},
    {PREFIX, "tr", "tran", 1, nullptr, nullptr},
    {PREFIX, "tran", "tr", 0, nullptr, nullptr},
    {PREFIX, "Tr", "tran", 0, nullptr, nullptr},
    {PREFIX, nullptr, "tran", 0, nullptr, nullptr},
    {PREFIX_NOCASE, "TR", "tran", 1, nullptr, nullptr},
    {PREFIX_NOCASE, "trx", "TRAN", 0, nullptr, nullptr},
    {PREFIX_NOCASE, nullptr, "tran", 0, nullptr, nullptr},
    {PREFIX_NOCASE, "tr", nullptr, 0, nullptr, nullptr},
    {EQUAL_NOCASE, "Tran", "tRAN", 1, nullptr, nullptr},
    {EQUAL_NOCASE, "tran", "trans", 0, nullptr, nullptr},
    {EQUAL_NOCASE, "trans", "tran", 0, nullptr, nullptr},
    {EQUAL_NOCASE, "", "", 1, nullptr, nullptr},
    {EQUAL_NOCASE, nullptr, "", 0, nullptr, nullptr},
    {SUBSTRING, "aab", "aaab", 1, nullptr, nullptr},
    {SUBSTRING, "ab", "xxab", 1, nullptr, nullptr},
    {SUBSTRING, "", "abc", 0, nullptr, nullptr},
    {SUBSTRING, "a", "", 0, nullptr, nullptr},
    {SUBSTRING, "abc", "ab", 0, nullptr, nullptr},
    {SUBSTRING, "Ab", "xaby", 0, nullptr, nullptr},
    {SCAN_INT, "12ab", nullptr, 12, nullptr, nullptr},
    {SCAN_INT, "-3", nullptr, 0, nullptr, nullptr},
    {SCAN_INT, "", nullptr, 0, nullptr, nullptr},
    {SCAN_INT, "007", nullptr, 7, nullptr, nullptr},
    {SCAN_INT, "4294967297", nullptr, 1, nullptr, nullptr},  // no overflow test: wraps
    {NEXT_TOKEN, "  v(1,2) , x", nullptr, 0, "v(1,2)", "x"},
    {NEXT_TOKEN, ", ,", nullptr, 0, nullptr, ""},
    {NEXT_TOKEN, "", nullptr, 0, nullptr, ""},
    {NEXT_TOKEN, "a,b", nullptr, 0, "a", "b"},
    {NEXT_TOKEN, "f(a,(b,c)),d", nullptr, 0, "f(a,(b,c))", "d"},
    {NEXT_TOKEN, "x)(,y", nullptr, 0, "x)(", "y"},  // depth -1 then 0: the comma ends it
    {NEXT_TOKEN, "(a b)", nullptr, 0, "(a", "b)"},  // white space ends a word at any depth
    {NEXT_TOKEN, "\tR1\n", nullptr, 0, "R1", ""},
    {LOWER, "MiXeD 12", nullptr, 0, "mixed 12", nullptr},
    {DUP, "abc", nullptr, 0, "abc", nullptr},
    {DUP, "", nullptr, 0, "", nullptr},
    {APPEND, "ab", "c", 0, "abc", nullptr},
    {APPEND, "", "x", 0, "x", nullptr},
};

const char *helper_name(Helper h)
{
    static const char *const names[] = {"prefix", "prefix_nocase", "equal_nocase", "substring", "scan_int",
                                        "next_token", "lower_string", "dup_string", "append_char"};
    return names[h];
}

}  // namespace

TEST(StringHelpers, TableOfCases)
{
    for (const Case &c : cases) {
        // A std::string cannot be built from a null pointer, so null rows are shown as "(null)".
        SCOPED_TRACE(std::string(helper_name(c.helper)) + " \"" + (c.a ? c.a : "(null)") + "\"");
        // Writable copy for the helpers that change their text or move a cursor. The argument a of
        // every row must fit in 64 bytes with its terminator, plus one more character for APPEND.
        char buffer[64] = {};
        if (c.a)
            std::strcpy(buffer, c.a);
        switch (c.helper) {
        case PREFIX:
            EXPECT_EQ(prefix(c.a, c.b), c.result);
            break;
        case PREFIX_NOCASE:
            EXPECT_EQ(prefix_nocase(c.a, c.b), c.result);
            break;
        case EQUAL_NOCASE:
            EXPECT_EQ(equal_nocase(c.a, c.b), c.result);
            break;
        case SUBSTRING:
            EXPECT_EQ(substring(c.a, c.b), c.result);
            break;
        case SCAN_INT:
            EXPECT_EQ(scan_int(c.a), c.result);
            break;
        case NEXT_TOKEN: {
            char *cursor = buffer;
            char *word = next_token(&cursor);
            if (c.text)
                EXPECT_STREQ(word, c.text);
            else
                EXPECT_EQ(word, nullptr);
            EXPECT_STREQ(cursor, c.rest);
            // The word is a separate block owned by the caller. It may be null, as for ", ,",
            // which vtmem_free accepts.
            vtmem_free(&word);
            break;
        }
        case LOWER:
            lower_string(buffer);
            EXPECT_STREQ(buffer, c.text);
            break;
        case DUP: {
            char *copy = dup_string(c.a);
            EXPECT_STREQ(copy, c.text);
            // The copy must have its own address, since it is freed on its own.
            EXPECT_NE(copy, c.a);
            vtmem_free(&copy);
            break;
        }
        case APPEND:
            append_char(buffer, c.b[0]);
            EXPECT_STREQ(buffer, c.text);
            break;
        }
    }
}

TEST(StringHelpers, NullArgumentsAreHarmless)
{
    // Two levels of null are tried: a cursor variable holding null, then no cursor variable at
    // all.
    char *cursor = nullptr;
    EXPECT_EQ(next_token(&cursor), nullptr);
    EXPECT_EQ(next_token(nullptr), nullptr);
    EXPECT_EQ(dup_string(nullptr), nullptr);
    lower_string(nullptr);
    EXPECT_EQ(scan_int(nullptr), 0);
}

// A word longer than any fixed buffer comes back whole, and nothing is written past it.
TEST(StringHelpers, NextTokenKeepsLongWordsWhole)
{
    // The leading blank must be skipped and the comma in "(1,2)" kept. The untouched line serves
    // as the reference for the input check at the end.
    std::string line = " " + std::string(5000, 'w') + "(1,2) tail";
    std::string text = line;
    char *cursor = text.data();
    char *word = next_token(&cursor);
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(std::string(word), std::string(5000, 'w') + "(1,2)");
    EXPECT_STREQ(cursor, "tail");
    EXPECT_EQ(text, line);  // the input is not changed
    vtmem_free(&word);
}

TEST(StringHelpers, ByteCopiesOverlapAndZeroing)
{
    char text[] = "abcdefgh";
    // The five bytes "abcde" land on index 2 to 6, giving "ab" + "abcde" + "h". A plain
    // front-to-back byte copy would reread bytes it had just written and give "abababah".
    copy_bytes(text, text + 2, 5);  // overlapping, source first
    EXPECT_STREQ(text, "ababcdeh");
    copy_bytes(text + 2, text, 0);
    EXPECT_STREQ(text, "ababcdeh");
    // A negative count must do nothing, just like 0; taken as an unsigned size it would be huge.
    zero_bytes(text + 6, -1);
    zero_bytes(text + 6, 0);
    EXPECT_STREQ(text, "ababcdeh");
    zero_bytes(text + 4, 2);
    // Compared by bytes because a string comparison would stop at the first zero. It also proves
    // that "eh" behind the cleared pair survives.
    EXPECT_EQ(std::memcmp(text, "abab\0\0eh", 8), 0);
}
