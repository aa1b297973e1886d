// Subcircuit expansion: qualified names, node mapping, local models, nesting, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "inptest.h"
#include "input/inpdefs.h"
#include "input/inpsubckt.h"

namespace {

// Runs decks written as strings through the subcircuit expander and compares the cards that come
// out. The helper expand() reads a deck, sets the title apart, expands the rest and copies texts,
// line numbers and errors into plain values before freeing the cards, so its callers own no cards.
// Two kinds of refusal are told apart: a structural error gives a null chain and a message on the
// error stream, while a wrong node count keeps the chain and marks the call's card. The last tests
// call the node counting and card copying functions directly and free their chains themselves.
struct Expanded {
    std::vector<std::string> texts;
    std::vector<int> lines;
    std::vector<std::string> errors;  // error texts of the cards, "" where none
    bool none = false;
    std::string messages;             // what went to the error stream
};

// Expands the cards after the title of a deck text.
Expanded expand(const std::string &deck)
{
    Expanded out;
    DeckCard *cards = inptest::read_deck(deck);
    DeckCard *body = cards->next;
    // The title is cut off so that the expander sees just the body, and so that title and result
    // can be freed as two separate chains below. The body pointer is not used after the call; the
    // returned chain takes its place.
    cards->next = nullptr;
    DeckCard *result = nullptr;
    {
        inptest::Capture errors(&ErrorStream);
        result = inp_subckt_expand(body);
        // The text has to be taken while the capture still exists, which is until the end of this
        // block.
        out.messages = errors.text();
    }
    // Kept apart from the texts, because an expansion that leaves no cards would give an empty
    // list as well.
    out.none = result == nullptr;
    for (DeckCard *card = result; card; card = card->next) {
        std::string text = card->text;
        // Trailing blanks are dropped, so the expected texts do not depend on blanks left at the
        // end of a rebuilt card.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        out.texts.push_back(text);
        out.lines.push_back(card->lineNumber);
        out.errors.push_back(card->errorText ? card->errorText : "");
    }
    inp_free_cards(&result);
    inp_free_cards(&cards);
    return out;
}

using Texts = std::vector<std::string>;

TEST(Subckt, CallIsReplacedByTheQualifiedBody)
{
    // The call maps in to a and out to b. The node mid is no formal, so it becomes mid:x1, while 0
    // stays ground. In the expression v(in) follows the node mapping and gives v(a), but i(vs)
    // names an element and gives i(vs:x1).
    Expanded e = expand("t\n"
                        ".subckt amp in out\n"
                        "r1 in mid 1k\n"
                        "r2 mid 0 2k\n"
                        "b1 out 0 v=v(in)*2+i(vs)\n"
                        "vs mid out 0\n"
                        ".ends\n"
                        "x1 a b amp\n"
                        "r9 b 0 1\n");
    EXPECT_EQ(e.texts, Texts({"r1:x1 a mid:x1 1k", "r2:x1 mid:x1 0 2k", "b1:x1 b 0 v=v(a)*2+i(vs:x1)",
                              "vs:x1 mid:x1 b 0", "r9 b 0 1"}));
    EXPECT_EQ(e.lines, std::vector<int>({3, 4, 5, 6, 9}));  // the definition's lines
    EXPECT_EQ(e.messages, "");
}

TEST(Subckt, NestedAndRepeatedCallsAndLocalModels)
{
    // The top x1 first turns into x1:x1 in m:x1 leaf, and the next pass expands that call into
    // d1:x1:x1. Read a name from the left: element, inner call, outer call. The model is local to
    // leaf, so it is copied and renamed with its user four times. The parentheses around (out 0)
    // are dropped, while v(1, 2) on a top level card stays as written.
    Expanded e = expand("t\n"
                        ".subckt leaf p q\n"
                        "d1 p q dm\n"
                        ".model dm d is=1e-14\n"
                        ".ends\n"
                        ".subckt pair a b\n"
                        "x1 a m leaf\n"
                        "x2 m b leaf\n"
                        ".ends\n"
                        "x1 in out pair\n"
                        "x2 (out 0) pair\n"
                        "v1 in 0 v(1, 2)\n");
    // bodies of one level are expanded pass by pass, so names grow from the inside out
    EXPECT_EQ(e.texts, Texts({
                           "d1:x1:x1 in m:x1 dm:x1:x1",
                           ".model dm:x1:x1 d is=1e-14",
                           "d1:x2:x1 m:x1 out dm:x2:x1",
                           ".model dm:x2:x1 d is=1e-14",
                           "d1:x1:x2 out m:x2 dm:x1:x2",
                           ".model dm:x1:x2 d is=1e-14",
                           "d1:x2:x2 m:x2 0 dm:x2:x2",
                           ".model dm:x2:x2 d is=1e-14",
                           "v1 in 0 v(1, 2)",
                       }));
    EXPECT_EQ(e.messages, "");
}

// Names inside v( ) and i( ) are translated as element nodes are, numeric or not, and a name
// qualified at an inner level is qualified again whole.
TEST(Subckt, ExpressionNamesAreTheSubcircuitsOwn)
{
    Expanded e = expand("t\n"
                        ".subckt inner a b\n"
                        "r1 a 5 1k\n"
                        "vs 5 6 0\n"
                        "b1 b 0 v=2*V(5)+v(5, a)+v(m)*i(vs)\n"
                        ".ends\n"
                        ".subckt outer p q\n"
                        "x1 p 7 inner\n"
                        "b2 q 0 v=v(7,8)+I(vs)\n"
                        ".ends\n"
                        "x1 1 2 outer\n");
    EXPECT_EQ(e.texts, Texts({
                           "r1:x1:x1 1 5:x1:x1 1k",
                           "vs:x1:x1 5:x1:x1 6:x1:x1 0",
                           "b1:x1:x1 7:x1 0 v=2*V(5:x1:x1)+v(5:x1:x1,1)+v(m:x1:x1)*i(vs:x1:x1)",
                           "b2:x1 2 0 v=v(7:x1,8:x1)+I(vs:x1)",
                       }));
    EXPECT_EQ(e.messages, "");
}

TEST(Subckt, StructuralErrorsGiveNoDeck)
{
    struct Case {
        const char *deck;
        const char *message;
    };
    // Messages are compared whole, so a repeated or additional one fails too. Both unknown calls
    // of the third deck are reported, not just the first. In the last deck the call of s22 needs
    // 23 passes to get through s0. After 22 passes the remaining card has 23 parts in its name,
    // the top x1 and one more per pass, and still calls s0.
    const Case cases[] = {
        {"t\n.ends\nr1 1 0 1\n", "Error: misplaced .ends card: .ends\n"},
        {"t\n.subckt a p\nr1 p 0 1\n", "Error: no .ends card.\n"},
        {"t\nx1 1 2 nothere\nx2 1 nothere2\n", "Error: unknown subckt: x1 1 2 nothere\n"
                                               "Error: unknown subckt: x2 1 nothere2\n"},
        {"t\n.subckt a p\nx1 p a\n.ends\nx9 1 a\n", "Error: infinite subckt recursion\n"},
        {"t\n.subckt a p\nx1 p b\n.ends\n.subckt b p\nx1 p a\n.ends\nx9 1 a\n",
         "Error: infinite subckt recursion\n"},
        // a loop reached through a definition that is not in it, and one of three
        {"t\n.subckt a p\nx1 p b\n.ends\n.subckt b p\nx1 p c\n.ends\n.subckt c p\nx1 p b\n.ends\nx9 1 a\n",
         "Error: infinite subckt recursion\n"},
        {"t\n.subckt a p\nx1 p b\nx2 p c\n.ends\n.subckt b p\nx1 p c\n.ends\n.subckt c p\nx1 p a\n.ends\n"
         "x9 1 a\n",
         "Error: infinite subckt recursion\n"},
        // a chain of calls one longer than the passes that expand them: the call of s0 is left
        {"t\n.subckt s0 p\n.ends\n.subckt s1 p\nx1 p s0\n.ends\n.subckt s2 p\nx1 p s1\n.ends\n"
         ".subckt s3 p\nx1 p s2\n.ends\n.subckt s4 p\nx1 p s3\n.ends\n.subckt s5 p\nx1 p s4\n.ends\n"
         ".subckt s6 p\nx1 p s5\n.ends\n.subckt s7 p\nx1 p s6\n.ends\n.subckt s8 p\nx1 p s7\n.ends\n"
         ".subckt s9 p\nx1 p s8\n.ends\n.subckt s10 p\nx1 p s9\n.ends\n.subckt s11 p\nx1 p s10\n.ends\n"
         ".subckt s12 p\nx1 p s11\n.ends\n.subckt s13 p\nx1 p s12\n.ends\n.subckt s14 p\nx1 p s13\n.ends\n"
         ".subckt s15 p\nx1 p s14\n.ends\n.subckt s16 p\nx1 p s15\n.ends\n.subckt s17 p\nx1 p s16\n.ends\n"
         ".subckt s18 p\nx1 p s17\n.ends\n.subckt s19 p\nx1 p s18\n.ends\n.subckt s20 p\nx1 p s19\n.ends\n"
         ".subckt s21 p\nx1 p s20\n.ends\n.subckt s22 p\nx1 p s21\n.ends\nx1 1 s22\n",
         "Error: subckt calls nested more than 22 deep: x1:x1:x1:x1:x1:x1:x1:x1:x1:x1:x1:x1:x1:x1:x1:x1:x1:x1:x1:x1:"
         "x1:x1:x1 1 s0\n"},
    };
    for (const Case &c : cases) {
        Expanded e = expand(c.deck);
        EXPECT_TRUE(e.none) << c.deck;
        EXPECT_EQ(e.messages, c.message) << c.deck;
    }
}

// Definitions nested past the deepest level allowed are refused with the line of the first one
// past it; at that level they still expand.
TEST(Subckt, NestingDepthOfDefinitions)
{
    // Each level defines its own s, and the call after an .ends uses the s that was just closed. A
    // depth of 2 gives two .subckt lines, r1, then .ends and x1 p s twice, the last call being at
    // the top level.
    auto nested = [](int depth) {
        std::string deck = "t\n";
        for (int k = 0; k < depth; k++)
            deck += ".subckt s p\n";
        deck += "r1 p 0 1\n";
        for (int k = 0; k < depth; k++)
            deck += ".ends\nx1 p s\n";
        return deck;
    };
    Expanded deepest = expand(nested(100));
    EXPECT_FALSE(deepest.none) << deepest.messages;
    // The calls go 100 deep here as well, yet the message about more than 22 nested calls is not
    // expected, since each definition holds the one it calls.
    EXPECT_EQ(deepest.messages, "");
    Expanded past = expand(nested(101));
    EXPECT_TRUE(past.none);
    EXPECT_EQ(past.messages, "Error on line 102 : .subckt s p\n.subckt definitions nested more than 100 deep\n");
}

TEST(Subckt, NodeCountMismatchIsACardErrorOfTheCall)
{
    Expanded e = expand("t\n"
                        ".subckt amp in out\n"
                        "r1 in out 1k\n"
                        ".ends\n"
                        "x1 a amp\n"
                        "x2 a b c amp\n"
                        "x3 a b amp\n");
    // These two stop the test at once on a failure, because the indexing below relies on three
    // cards being there.
    ASSERT_FALSE(e.none);
    ASSERT_EQ(e.texts.size(), 3u);
    // The refused call stays in its place as a comment card, with the reason in its error text,
    // and later cards are still expanded.
    EXPECT_EQ(e.texts[0], "*x1 a amp");
    EXPECT_EQ(e.errors[0], "Error, Too few actual parameters in subcircuit \"amp\" (x1)");
    EXPECT_EQ(e.lines[0], 5);
    EXPECT_EQ(e.texts[1], "*x2 a b c amp");
    EXPECT_EQ(e.errors[1], "Error, Too many actual parameters in subcircuit \"amp\" (x2)");
    EXPECT_EQ(e.texts[2], "r1:x3 a b 1k");  // a matching call still expands
    EXPECT_EQ(e.errors[2], "");
}

TEST(Subckt, ManyFormalNodesHaveNoFixedLimit)
{
    // With 600 formals f0 to f599 mapped to n0 to n599, the body uses the first and the last, so a
    // mapping cut short at the end would show.
    std::string formals, actuals, body;
    for (int k = 0; k < 600; k++) {
        formals += " f" + std::to_string(k);
        actuals += " n" + std::to_string(k);
    }
    Expanded e = expand("t\n.subckt wide" + formals + "\nr1 f0 f599 1\n.ends\nx1" + actuals + " wide\n");
    EXPECT_EQ(e.texts, Texts({"r1:x1 n0 n599 1"}));
}

TEST(Subckt, NodeCounts)
{
    struct Case {
        const char *card;
        int nodes;
    };
    // The count for a q card depends on its words: q1 c b gives 3 although it names two nodes, and
    // three or more words give 4 here. The k card has no nodes, since l1 and l2 name devices.
    const Case cases[] = {
        {"r1 a b 1", 2}, {"c1 a b 1", 2}, {"j1 d g s m", 3}, {"m1 d g s b m", 4},
        {"e1 a b c d 2", 4}, {"k1 l1 l2 0.9", 0}, {"q1 c b", 3}, {"q1 c b e", 4}, {"q1 c b e s", 4},
        {"q1 c b e s m", 4},  // "s" is no model known at the level
    };
    for (const Case &c : cases)
        EXPECT_EQ(inp_card_node_count(c.card), c.nodes) << c.card;
    // The f card refers to one device, vs, and the k card to two.
    EXPECT_EQ(inp_card_dev_refs("f1 a b vs 2"), 1);
    EXPECT_EQ(inp_card_dev_refs("k1 l1 l2 0.9"), 2);
    // An unknown letter is reported on the error stream and still gets a count of 2, so the stream
    // is captured before the call.
    inptest::Capture errors(&ErrorStream);
    EXPECT_EQ(inp_letter_node_count('y'), 2);
    EXPECT_EQ(errors.text(), "Error: unknown device type: y\n");
}

TEST(Subckt, CopiesAreDeep)
{
    // The continuation line makes r1 a joined card, the kind for which the reader may keep source
    // lines.
    DeckCard *cards = inptest::read_deck("t\nr1 1 0 1\n+ 2\n");
    DeckCard *copy = inp_copy_cards(cards);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->next, nullptr);
    // Different pointers with equal contents show a real copy. With shared texts, freeing both
    // chains below would free the same memory twice.
    EXPECT_NE(copy->next->text, cards->next->text);
    EXPECT_STREQ(copy->next->text, cards->next->text);
    EXPECT_EQ(copy->next->lineNumber, cards->next->lineNumber);
    if (cards->next->sourceLines) {
        ASSERT_NE(copy->next->sourceLines, nullptr);
        EXPECT_NE(copy->next->sourceLines, cards->next->sourceLines);
        EXPECT_STREQ(copy->next->sourceLines->text, cards->next->sourceLines->text);
    }
    inp_free_cards(&copy);
    inp_free_cards(&cards);
}

// The unexpanded copy takes the texts over: the chain reads them, a text the chain replaces is
// its own, and the copy outlives the chain with every line as read.
TEST(Subckt, LendingCopyKeepsTheLinesAsRead)
{
    DeckCard *cards = inptest::read_deck("t\nR1 A 0 1\n+ 2\nc1 a 0 1\n");
    DeckCard *copy = inp_copy_cards_lending(cards);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->next, nullptr);
    ASSERT_NE(copy->next->next, nullptr);
    // Both cards point at the same text, and the flag tells which one must not free it: the chain
    // borrows, the copy owns.
    EXPECT_EQ(cards->next->text, copy->next->text);
    EXPECT_TRUE(cards->next->textBorrowed);
    EXPECT_FALSE(copy->next->textBorrowed);
    // The new text is allocated here and belongs to the chain's card, so the borrowed mark goes
    // while the copy keeps the old text.
    inp_set_card_text(cards->next, dup_string("r1 a 0 1 2"));
    EXPECT_FALSE(cards->next->textBorrowed);
    EXPECT_STREQ(copy->next->text, "R1 A 0 1  2");  // as the reader joined it
    if (cards->next->sourceLines) {
        EXPECT_EQ(cards->next->sourceLines->text, copy->next->sourceLines->text);
    }
    // The chain goes first on purpose. The title and c1 are still borrowed at this point, so
    // freeing them here would leave the copy reading freed memory below.
    inp_free_cards(&cards);
    EXPECT_STREQ(copy->text, "t");
    EXPECT_STREQ(copy->next->next->text, "c1 a 0 1");
    inp_free_cards(&copy);
}

}  // namespace
