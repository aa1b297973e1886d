// Error texts of ErrorCode values and the joining of several messages on one card.
#include <cstring>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "input/inpdefs.h"
#include "input/inpsim.h"

// Turns error codes into heap texts and hangs them on deck cards. inp_error_text finds the text
// and adds a pending routine name; inp_card_error joins it to what the card already holds, and
// inp_refuse_card also turns the card into a comment. Ownership moves along with the text: the
// joining routines take over what they are given.
struct CodeText {
    ErrorCode code;
    const char *text;
};

static const CodeText code_texts[] = {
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
};

// The length counts the format's own specifiers too, so it is a little generous: "%s\n" with "abc"
// gets 3 + 3 + 0 + 1 = 7 bytes and uses 5. b may be null only when the format has a single %s.
static char *format_text(const char *format, const char *a, const char *b)
{
    size_t length = strlen(format) + strlen(a) + (b ? strlen(b) : 0) + 1;
    char *text = (char *)vtmem_malloc(length);
    snprintf(text, length, format, a, b);
    return text;
}

char *inp_error_text(ErrorCode code)
{
    if (code == OK)
        return nullptr;
    char *text = nullptr;
    for (const CodeText &entry : code_texts)
        if (entry.code == code)
            text = dup_string(entry.text);
    if (!text) {
        // The pending message is used only for codes the table lacks, and it is freed once copied.
        char **pending = inp_pending_message();
        if (pending && *pending) {
            text = format_text("%s\n", *pending, nullptr);
            vtmem_free(pending);
        } else if (code >= 101 && code <= 117) {
            text = dup_string("Unable to continue\n");
        }
    }
    // a code without a text stays without one, even with a routine name pending
    const char *routine = inp_pending_routine();
    if (text && routine) {
        char *located = format_text("%sdetected in routine %s\n", text, routine);
        vtmem_free(&text);
        text = located;
    }
    return text;
}

char *inp_join_errors(char *first, char *second)
{
    if (!first)
        return second;
    if (!second)
        return first;
    // The 2 covers the newline between the texts and the terminator. With only one text, that
    // pointer itself comes back uncopied.
    size_t length = strlen(first) + strlen(second) + 2;
    char *joined = (char *)vtmem_malloc(length);
    snprintf(joined, length, "%s\n%s", first, second);
    vtmem_free(&first);
    vtmem_free(&second);
    return joined;
}

char *inp_copy_text(const char *text)
{
    return text ? dup_string(text) : nullptr;
}

void inp_card_error(DeckCard *card, char *text)
{
    if (card && text)
        card->errorText = inp_join_errors(card->errorText, text);
    else
        vtmem_free(&text);
}

void inp_refuse_card(DeckCard *card, char *text)
{
    // Room for the star and the terminator.
    size_t length = strlen(card->text) + 2;
    char *commented = (char *)vtmem_malloc(length);
    snprintf(commented, length, "*%s", card->text);
    inp_set_card_text(card, commented);
    inp_card_error(card, text);
    MarkRunError();
}
