// Error texts of codes and the joining of messages.
#include <gtest/gtest.h>

#include <string>

#include "base/vtmem.h"
#include "input/inpdefs.h"
#include "kernel/cktdefs.h"

namespace {

// Copies the text into a std::string before freeing the original, so the tests never own the
// returned buffer. A null text becomes "(none)", which lets one table hold codes with and without
// a text.
std::string text_of(ErrorCode code)
{
    char *text = inp_error_text(code);
    std::string result = text ? text : "(none)";
    vtmem_free(&text);
    return result;
}

}  // namespace

TEST(InpErrText, FixedTexts)
{
    struct Case {
        ErrorCode code;
        const char *text;
    };
    // Codes 101, 105 and 117 must share one text, while 99 and 118, just outside that span, must
    // give none, as must code 0.
    const Case cases[] = {
        {0, "(none)"},
        {-1, "Pause requested\n"},
        {1, "Impossible error - can't occur\n"},
        {2, "Device already exists, existing one being used\n"},
        {3, "No such device\n"},
        {4, "No such model\n"},
        {5, "No such analysis type\n"},
        {6, "No such terminal on this device\n"},
        {7, "No such parameter on this device\n"},
        {8, "Out of Memory\n"},
        {9, "Warning: old connection replaced\n"},
        {10, "Action unsupported by this simulator\n"},
        {11, "Error, Parameter value is illegal\n\t       Possible parenthesis mismatch\n"},
        {12, "Can't delete - still referenced\n"},
        {13, "Sorry, simulator can't handle that now\n"},
        {14, "Not found\n"},
        {70, "NANS encounterd, Can't converge\n"},
        {101, "Unable to continue\n"},
        {105, "Unable to continue\n"},
        {117, "Unable to continue\n"},
        {99, "(none)"},
        {118, "(none)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text_of(c.code), c.text) << c.code;
}

TEST(InpErrText, PendingMessageAndRoutine)
{
    ckt_set_pending_message("Too many iterations without convergence");
    // The message was stored without a newline; the result must have one added.
    EXPECT_EQ(text_of(103), "Too many iterations without convergence\n");
    EXPECT_EQ(ckt_pending_message, nullptr);  // taken and freed
    ckt_set_pending_message("pending");
    EXPECT_EQ(text_of(42), "pending\n");  // any code without a fixed text

    // The routine line is added only behind a text: code 7 gets it, code 99 has no text and stays
    // null. The global is cleared at the end, since a leftover name would lengthen the texts other
    // tests compare.
    ckt_pending_routine = "RESask";
    EXPECT_EQ(text_of(7), "No such parameter on this device\ndetected in routine RESask\n");
    EXPECT_EQ(text_of(99), "(none)");
    EXPECT_STREQ(ckt_pending_routine, "RESask");  // left pending
    ckt_pending_routine = nullptr;
}

TEST(InpErrText, JoinErrors)
{
    // The joining newline is added even when the first message already ends in one, hence the
    // blank line in the result.
    char *joined = inp_join_errors(dup_string("first\n"), dup_string("second"));
    EXPECT_STREQ(joined, "first\n\nsecond");
    char *alone = dup_string("only");
    // Compares pointers, not characters: a lone message comes back as the same buffer, so it is
    // freed once below.
    EXPECT_EQ(inp_join_errors(alone, nullptr), alone);
    EXPECT_EQ(inp_join_errors(nullptr, alone), alone);
    EXPECT_EQ(inp_join_errors(nullptr, nullptr), nullptr);
    vtmem_free(&alone);
    vtmem_free(&joined);
}
