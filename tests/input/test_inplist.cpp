// The listing forms of a card chain: numbering of logical and physical lines, joined cards,
// the deck's own ".end", comments, error texts, option cards and "renumber".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "input/inplist.h"

namespace {

DeckCard *card(int line, const char *text, DeckCard *next = nullptr, const char *error = nullptr)
{
    auto *c = static_cast<DeckCard *>(vtmem_calloc(1, sizeof(DeckCard)));
    c->lineNumber = line;
    c->text = dup_string(text);
    c->errorText = error ? dup_string(error) : nullptr;
    c->next = next;
    return c;
}

void free_chain(DeckCard *c)
{
    while (c) {
        DeckCard *next = c->next;
        free_chain(c->sourceLines);
        vtmem_free(&c->text);
        vtmem_free(&c->errorText);
        vtmem_free(&c);
        c = next;
    }
}

// Title, a comment, a card joined from two lines (the second with an error), a card with an
// error, and the deck's own end; one option card.
struct Deck {
    DeckCard *cards;
    DeckCard *options;
    Deck()
    {
        DeckCard *joined = card(3, "R1 1 0  1K", card(6, "V1 1 0 DC 1", nullptr, "bad value"),
                                nullptr);
        joined->sourceLines = card(3, "R1 1 0", card(4, "+ 1K", nullptr, "line error"));
        cards = card(1, "Title", card(2, "* note", joined));
        joined->next->next = card(7, ".end");
        options = card(5, ".OPTIONS RELTOL=1E-4");
    }
    ~Deck()
    {
        free_chain(cards);
        free_chain(options);
    }
};

std::string listed(int kind, bool renumber)
{
    if (renumber) {
        int on = 1;
        cp_vset("renumber", VAR_BOOL, &on);
    }
    Deck deck;
    FILE *file = std::tmpfile();
    inp_list(file, deck.cards, deck.options, kind);
    std::rewind(file);
    std::string text;
    int c;
    while ((c = std::fgetc(file)) != EOF)
        text.push_back(static_cast<char>(c));
    std::fclose(file);
    cp_remvar("renumber");
    return text;
}

}  // namespace

TEST(Listing, Forms)
{
    struct Case {
        int kind;
        bool renumber;
        const char *expected;
    };
    const Case cases[] = {
        {LIST_LOGICAL, false,
         "     1 : title\n     3 : r1 1 0  1k\n     6 : v1 1 0 dc 1\nbad value\n"
         "     5 : .options reltol=1e-4\n     7 : .end\n"},
        {LIST_LOGICAL, true,
         "     1 : title\n     3 : r1 1 0  1k\n     4 : v1 1 0 dc 1\nbad value\n"
         "     6 : .options reltol=1e-4\n     7 : .end\n"},
        // a joined card shows its own lines, each with the running count; the deck's own
        // ".end" takes no number
        {LIST_PHYSICAL, false,
         "     1 : title\n     2 : * note\n     3 : r1 1 0\n     4 : + 1k\nline error\n"
         "     6 : v1 1 0 dc 1\nbad value\n     5 : .options reltol=1e-4\n     7 : .end\n"},
        {LIST_DECK, false,
         "title\n* note\nr1 1 0\n+ 1k\nv1 1 0 dc 1\n.options reltol=1e-4\n.end\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listed(c.kind, c.renumber), c.expected) << c.kind << " " << c.renumber;
}

TEST(Listing, ErrorsAndTexts)
{
    FILE *errors = std::tmpfile();
    FILE *saved = ErrorStream;
    ErrorStream = errors;
    LoadedCircuit *current = ft_curckt;
    ft_curckt = nullptr;
    WordList *args = cp_wlsingle("logical");
    com_listing(args);
    cp_wlfree(args);
    inp_list(errors, nullptr, nullptr, 9);
    ft_curckt = current;
    ErrorStream = saved;
    std::rewind(errors);
    char text[200] = "";
    size_t n = std::fread(text, 1, sizeof text - 1, errors);
    text[n] = '\0';
    std::fclose(errors);
    EXPECT_STREQ(text, "Error: no circuit loaded.\ninp_list: Internal Error: bad type 9\n");

    EXPECT_EQ(inp_list_text(nullptr), "<null>");
    EXPECT_EQ(inp_list_text("AbC\x01"), "abc_");
    EXPECT_EQ(inp_list_text(std::string(600, 'X').c_str()), std::string(511, 'x'));
}

TEST(Listing, PhysicalKeepsCardNumbersWithoutRenumber)
{
    Deck deck;
    FILE *file = std::tmpfile();
    inp_list(file, deck.cards, deck.options, LIST_PHYSICAL);
    std::fclose(file);
    DeckCard *joined = deck.cards->next->next;
    EXPECT_EQ(joined->lineNumber, 3);  // error messages quote it
    EXPECT_EQ(joined->sourceLines->next->lineNumber, 4);
}
