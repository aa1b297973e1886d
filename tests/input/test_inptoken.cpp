// Card tokens and typed values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inpfake.h"

using inpfake::Circuit;

namespace {

// Cuts card text into tokens and reads typed values from it, each call moving a cursor on past
// what it used. The tokenizer tests own each token they get and free it; tokens_of calls until the
// cursor meets the closing NUL, so blanks at the end must go with the last token. The value tests
// use the Circuit fixture, whose circuit and tables take in the nodes and instances that are read.
// A number out of range leaves a note beside the result, and each case takes that note so the next
// one starts without it.
std::vector<std::string> tokens_of(const char *text, int gobble)
{
    std::vector<std::string> tokens;
    std::string copy = text;
    char *cursor = copy.data();
    while (*cursor) {
        char *token;
        inp_get_token(&cursor, &token, gobble);
        tokens.push_back(token);
        vtmem_free(&token);
    }
    return tokens;
}

}  // namespace

TEST(InpToken, Tokens)
{
    struct Case {
        const char *text;
        int gobble;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"v(1,2)", 1, {"v", "1", "2"}},
        {"  r1  a\tb  ", 1, {"r1", "a", "b"}},
        {"dc=5 ac = 1", 1, {"dc", "5", "ac", "1"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tokens_of(c.text, c.gobble), c.tokens) << c.text;

    // a '(' after a token is never passed over
    char text[] = "pulse(0 1)";
    char *cursor = text;
    char *token;
    inp_get_token(&cursor, &token, 1);
    // The '(' stays after the token, yet "v(1,2)" above splits cleanly, so a '(' in front of a
    // token is skipped by the call that reads that token.
    EXPECT_STREQ(token, "pulse");
    EXPECT_EQ(*cursor, '(');
    vtmem_free(&token);
    // without gobble a ')' or ',' after the token stays
    char text2[] = "out) rest";
    cursor = text2;
    inp_get_token(&cursor, &token, 0);
    EXPECT_STREQ(token, "out");
    EXPECT_EQ(*cursor, ')');
    vtmem_free(&token);
}

TEST_F(Circuit, TypedValues)
{
    struct Case {
        const char *text;
        uint32_t type;
        double real;
        int integer;
        const char *rest;  // what stays on the card
    };
    // Letters after the scale factor are dropped with the comma, as in "4.7uF, y". An integer is
    // cut toward zero, so -2.9 gives -2. A flag is 1 by being named and uses up no text.
    const Case cases[] = {
        {"10k x", PV_REAL, 10e3, 0, "x"},
        {"4.7uF, y", PV_REAL, 4.7e-6, 0, "y"},
        {"1.5meg", PV_REAL, 1.5e6, 0, ""},
        {"1mil", PV_REAL, 25.4e-6, 0, ""},
        {"-2.9 z", PV_INTEGER, 0, -2, "z"},
        {"x", PV_FLAG, 0, 1, "x"},
    };
    for (const Case &c : cases) {
        std::string copy = c.text;
        char *cursor = copy.data();
        ParmValue *value = inp_get_value(ckt, &cursor, c.type | PV_SET, tables);
        ASSERT_NE(value, nullptr) << c.text;
        // The tolerance is relative, 1e-8 for 10e3, so a row with a negative real would need its
        // absolute value here.
        if (c.type == PV_REAL)
            EXPECT_NEAR(value->rValue, c.real, 1e-12 * c.real) << c.text;
        else
            EXPECT_EQ(value->iValue, c.integer) << c.text;
        EXPECT_STREQ(cursor, c.rest) << c.text;
    }

    // a word where a number belongs is refused and left on the card
    char bad[] = "abc";
    char *cursor = bad;
    EXPECT_EQ(inp_get_value(ckt, &cursor, PV_REAL, tables), nullptr);
    EXPECT_EQ(cursor, bad);
    EXPECT_EQ(inp_get_value(ckt, &cursor, PV_COMPLEX, tables), nullptr);

    // three numbers and a word: the vector stops at the word
    char numbers[] = "1 2m 3k word";
    cursor = numbers;
    ParmValue *vector = inp_get_value(ckt, &cursor, PV_VECTOR | PV_REAL, tables);
    ASSERT_NE(vector, nullptr);
    ASSERT_EQ(vector->v.numValue, 3);
    EXPECT_DOUBLE_EQ(vector->v.vec.rVec[1], 2e-3);
    EXPECT_DOUBLE_EQ(vector->v.vec.rVec[2], 3e3);
    EXPECT_STREQ(cursor, "word");
    // The array of a vector value belongs to the caller.
    vtmem_free(&vector->v.vec.rVec);

    // nodes and instances are interned; strings are kept as read
    char words[] = "n1 n1 q1 q1 label";
    cursor = words;
    // Each member is read out before the next call, and the returned ParmValue itself is not
    // freed.
    CircuitNode *first = inp_get_value(ckt, &cursor, PV_NODE, tables)->nValue;
    EXPECT_EQ(inp_get_value(ckt, &cursor, PV_NODE, tables)->nValue, first);
    EXPECT_EQ(first, node("n1"));
    void *inst = inp_get_value(ckt, &cursor, PV_INSTANCE, tables)->uValue;
    EXPECT_EQ(inp_get_value(ckt, &cursor, PV_INSTANCE, tables)->uValue, inst);
    char *label = inp_get_value(ckt, &cursor, PV_STRING, tables)->sValue;
    EXPECT_STREQ(label, "label");
    vtmem_free(&label);
}

TEST_F(Circuit, NumbersThatCannotBeUsedAreNotedForTheCard)
{
    struct Case {
        const char *text;
        uint32_t type;
        const char *note;  // as the card loop reports it on a ".ac" card
        const char *rest;
    };
    // Reals fail beyond the range of a double and integers beyond 32 bits: 1e12 is a fine real but
    // no int.
    const Case cases[] = {
        {"1e999 x", PV_REAL, "Error: number 1e999 out of range on .ac card\n", "x"},
        {"-1e999", PV_REAL, "Error: number -1e999 out of range on .ac card\n", ""},
        {"1e12 x", PV_INTEGER, "Error: integer 1e12 out of range on .ac card\n", "x"},
        {"-3e9", PV_INTEGER, "Error: integer -3e9 out of range on .ac card\n", ""},
        {"1 1e999 2", PV_VECTOR | PV_REAL, "Error: number 1e999 out of range on .ac card\n", ""},
    };
    for (const Case &c : cases) {
        std::string copy = c.text;
        char *cursor = copy.data();
        ParmValue *value = inp_get_value(ckt, &cursor, c.type, tables);
        EXPECT_TRUE(inp_number_fault_noted()) << c.text;
        if ((c.type & PV_VECTOR) && value) {
            // the list keeps its place but holds no infinity
            ASSERT_EQ(value->v.numValue, 3) << c.text;
            EXPECT_EQ(value->v.vec.rVec[1], 0.0);
            vtmem_free(&value->v.vec.rVec);
        } else {
            EXPECT_EQ(value, nullptr) << c.text;
            EXPECT_EQ(inp_value_error(), nullptr) << "the note is the only message";
        }
        EXPECT_STREQ(cursor, c.rest) << c.text;  // the word is used up, as a number is
        // Only the first word of this card, ".ac", reaches the message; the number in it was kept
        // when the value was read. Taking the note also clears it.
        char *note = inp_take_number_fault(".ac dec 1 1k 1e999");
        EXPECT_STREQ(note, c.note) << c.text;
        vtmem_free(&note);
        EXPECT_FALSE(inp_number_fault_noted());
    }

    // the largest integers still fit
    char edge[] = "2147483647 -2147483648";
    char *cursor = edge;
    // Both limits are inclusive, and the second call goes on where the first left the cursor.
    EXPECT_EQ(inp_get_value(ckt, &cursor, PV_INTEGER, tables)->iValue, INT32_MAX);
    EXPECT_EQ(inp_get_value(ckt, &cursor, PV_INTEGER, tables)->iValue, INT32_MIN);
    EXPECT_FALSE(inp_number_fault_noted());
}
