// POLY source rewriting: the B card text of 1-, 2- and 3-dimension cards, linear cards, limits.
#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "input/inpdefs.h"
#include "input/inpsubckt.h"
#include "inptest.h"
#include "kernel/devdefs.h"

namespace {

// Turns POLY sources on E, F, G and H cards into B sources whose expression spells out the
// polynomial, and compares the card text. convert reads a deck, passes over the title card,
// rewrites the rest and copies each text before the cards are freed. Tests that look at a card's
// errorText hold the deck themselves, since that goes with the card. The order in which exponents
// are stepped, tested on its own, decides which coefficient belongs to which product.
std::vector<std::string> convert(const std::string &deck)
{
    DeckCard *cards = inptest::read_deck(deck);
    inp_poly_convert(cards->next);
    std::vector<std::string> texts;
    for (DeckCard *card = cards->next; card; card = card->next)
        texts.push_back(card->text);
    inp_free_cards(&cards);
    return texts;
}

TEST(Poly, CardsBecomeArbitrarySources)
{
    struct Case {
        const char *card;
        const char *expected;
    };
    // In the second row poly(2) takes two node pairs, (1,0) and (3,0), and leaves 0.5, 2 and 1.5
    // for the terms 1, x1 and x2. Terms with coefficient 0 are left out, a factor of 1 is not
    // written, and a pair (0,n) becomes -v(n). F cards name one source per dimension instead of a
    // pair. Blanks count in the comparison.
    const Case cases[] = {
        {"e1 out 0 in 0 2", "e1 out 0 in 0 2"},  // linear: unchanged
        {"E1 Out 0 POLY(2) 1 0 3 0 0.5 2 1.5", "b_e1 out 0 v = 0.5 + 2 * v(1) + 1.5 * v(3) "},
        {"g1 a b poly(1) c d 0 0 3", "b_g1 a b i = 3 * (v(c,d) ^ 2)"},
        {"e2 a 0 poly(1) 0 n 1 1", "b_e2 a 0 v = 1 + (-v(n)) "},
        {"g2 a 0 poly(2) x 0 y 0 0 0 0 1 1 1", "b_g2 a 0 i =( v(x) ^ 2)+ v(x) * v(y) +( v(y) ^ 2)"},
        {"e3 a 0 poly(3) x 0 y 0 z 0 0 1 1 1 0 0 0 0 0 4",
         "b_e3 a 0 v = v(x) + v(y) + v(z) + 4 * (v(z) ^ 2)"},
        {"e4 a 0 poly(3) x 0 y 0 z 0 0 0 0 0 1 2 3 4 5 6",
         "b_e4 a 0 v =( v(x) ^ 2)+ 2 * v(x) * v(y) + 3 * v(x) * v(z) + 4 * (v(y) ^ 2)+ 5 * v(y) * v(z) + 6 * (v(z) ^ 2)"},
        {"f1 a 0 poly(2) v1 v2 1 0 2", "b_f1 a 0 i = 1 + 2 * i(v2) "},
        {"h1 a 0 vx 5", "h1 a 0 vx 5"},
        {"e5 a 0 poly(0) x 0 3", "*e5 a 0 poly(0) x 0 3"},  // refused: see BadDimensionsRefuseTheCard
    };
    for (const Case &c : cases)
        EXPECT_EQ(convert(std::string("t\n") + c.card + "\n")[0], c.expected) << c.card;
}

TEST(Poly, BadDimensionsRefuseTheCard)
{
    struct Case {
        const char *card;
        const char *error;
    };
    const Case cases[] = {
        {"e1 a 0 poly(-3) x 0 1 2", "Error: POLY dimension \"-3\" is not a count on e1 card\n"},
        {"g1 a 0 poly(0) x 0 1 2", "Error: POLY dimension \"0\" is not a count on g1 card\n"},
        {"f1 a 0 poly(x) v1 1 2", "Error: POLY dimension \"x\" is not a count on f1 card\n"},
        {"e2 a 0 poly(2 x 0 y 0 1 2 3", "Error: POLY( not closed on e2 card\n"},
    };
    for (const Case &c : cases) {
        DeckCard *cards = inptest::read_deck(std::string("t\n") + c.card + "\n");
        inp_poly_convert(cards->next);
        DeckCard *card = cards->next;
        // The refused card stays in the deck, turned into a comment by the '*', with its text
        // otherwise whole.
        EXPECT_EQ(std::string(card->text), std::string("*") + c.card) << c.card;
        EXPECT_STREQ(card->errorText, c.error) << c.card;
        inp_free_cards(&cards);
    }
}

TEST(Poly, OneDimensionWithOneCoefficientStaysLinear)
{
    struct Case {
        const char *card;
        const char *expected;
    };
    // A single coefficient is a plain gain, so no B source is needed. The seven characters of
    // "poly(1)" are overwritten with blanks, which makes nine with the blank on either side.
    const Case cases[] = {
        {"e1 a 0 poly(1) c 0 2", "e1 a 0         c 0 2"},
        {"f1 a 0 poly(1) vs 3", "f1 a 0         vs 3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(convert(std::string("t\n") + c.card + "\n")[0], c.expected) << c.card;
}

TEST(Poly, HCardsNeedTheCcvsType)
{
    DeckCard *cards = inptest::read_deck("t\nh1 a 0 poly(1) vs 3\n");
    inp_poly_convert(cards->next);
    // The outcome depends on the device types built in: without CCVS the card keeps its text and
    // carries the message.
    if (ckt_type_index("CCVS") < 0) {
        EXPECT_STREQ(cards->next->text, "h1 a 0 poly(1) vs 3");
        EXPECT_STREQ(cards->next->errorText, "Device type CCVS not supported by this binary\n");
    } else {
        EXPECT_STREQ(cards->next->text, "h1 a 0         vs 3");
    }
    inp_free_cards(&cards);
}

TEST(Poly, DimensionIsCappedAtTwenty)
{
    std::string card = "e1 a 0 poly(25)";
    for (int k = 1; k <= 20; k++)
        card += " n" + std::to_string(k) + " 0";
    // With 20 pairs taken, 7 is the constant and 1 the factor of v(n1). A dimension of 25 would
    // have read both as control nodes.
    card += " 7 1";
    std::string text = convert("t\n" + card + "\n")[0];
    EXPECT_EQ(text, "b_e1 a 0 v = 7 + v(n1) ");
}

TEST(Poly, ControlBlocksAreLeftAlone)
{
    // Index 1 is the E card, as the .control line is card 0.
    EXPECT_EQ(convert("t\n.control\ne1 a 0 poly(2) 1 0 2 0 1 2 3\n.endc\n")[1], "e1 a 0 poly(2) 1 0 2 0 1 2 3");
}

TEST(Poly, TermOrder)
{
    // two controls: 1, x1, x2, x1^2, x1 x2, x2^2, x1^3, x1^2 x2, x1 x2^2, x2^3
    const int two[][2] = {{1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}, {3, 0}, {2, 1}, {1, 2}, {0, 3}};
    // All zeros stand for the constant term, and each call steps the exponents in place, so the
    // first row expected is x1.
    int e[3] = {0, 0, 0};
    for (const auto &expected : two) {
        inp_poly_next_term(e, 2);
        EXPECT_EQ(e[0], expected[0]);
        EXPECT_EQ(e[1], expected[1]);
    }
    // Within a degree, power moves from earlier variables to later ones; after (0,0,2) the degree
    // rises and (3,0,0) follows.
    const int three[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0}, {1, 1, 0},
                            {1, 0, 1}, {0, 2, 0}, {0, 1, 1}, {0, 0, 2}, {3, 0, 0}};
    int f[3] = {0, 0, 0};
    for (const auto &expected : three) {
        inp_poly_next_term(f, 3);
        EXPECT_EQ(std::vector<int>(f, f + 3), std::vector<int>(expected, expected + 3));
    }
}

TEST(Poly, ErrorsKeepTheCard)
{
    // the messages go to the process's standard error, captured at its descriptor
    testing::internal::CaptureStderr();
    // The four words after poly(2) are all used as control nodes, so nothing is left for
    // coefficients.
    EXPECT_EQ(convert("t\ne1 a 0 poly(2) 1 0 2 0\n")[0], "e1 a 0 poly(2) 1 0 2 0");
    EXPECT_EQ(convert("t\nf1 a 0 vs\n")[0], "f1 a 0 vs");
    std::fflush(stderr);
    // The first message ends without a newline, so the second follows it directly.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error, e1 a 0 poly(2) 1 0 2 0 has no coefficientsError, Bad syntax in \"f1 a 0 vs\"\n");
}

}  // namespace
