// Deck file reading: line numbers, comments, continuation joining, includes and case folding.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "input/inpdefs.h"
#include "inptest.h"

using inptest::cards_of;
using inptest::read_deck;

namespace {

// One expected card. The text may start as null and be filled in before the comparison, as the
// include test does with names known only at run time.
struct Card {
    int line;
    const char *text;
    const char *error;  // null: none
};

// The name serves only to identify the case in a failure report.
struct ReadCase {
    const char *name;
    const char *input;
    std::vector<Card> cards;
};

// The expected numbers show what counts as a line. An empty line takes no number, but a
// continuation does even though it leaves no card: in the CR LF case "r1 1 2" is 2, the bare CR LF
// is skipped, "+ 3" is 3, and so ".op" is 4. Joining drops the '+', adds one blank and keeps the
// blanks after the '+', so "r1 1 2" and "+ 3" give two blanks.
const ReadCase read_cases[] = {
    {"only empty lines", "\n\n\n", {}},
    {"empty lines take no number", "title\n\nr1 1 2 3\n", {{1, "title", nullptr}, {2, "r1 1 2 3", nullptr}}},
    {"semicolon cuts the rest", "t\nr1 1 2 3 ; note; more\n", {{1, "t", nullptr}, {2, "r1 1 2 3 ", nullptr}}},
    {"continuation of the title is illegal", "t\n+ 1 2\n",
     {{1, "t", nullptr}, {2, "+ 1 2", "Illegal continuation card: ignored."}}},
    {"arbitrary source joins without separator", "t\nb1 1 0 v=1+\n+2*x\n",
     {{1, "t", nullptr}, {2, "b1 1 0 v=1+2*x", nullptr}}},
    {"upper-case B joins without separator too", "t\nB1 1 0 v=1\n+2\n", {{1, "t", nullptr}, {2, "B1 1 0 v=12", nullptr}}},
    {"other cards join with one blank", "t\nr1 1 2\n+ 10k\n", {{1, "t", nullptr}, {2, "r1 1 2  10k", nullptr}}},
    {"several continuations", "t\nv1 1 0\n+dc\n+5\n", {{1, "t", nullptr}, {2, "v1 1 0 dc 5", nullptr}}},
    {"a comment does not break the join", "t\nr1 1 2\n* note\n+10k\n",
     {{1, "t", nullptr}, {2, "r1 1 2 10k", nullptr}, {3, "* note", nullptr}}},
    {"an empty card breaks the join", "t\nr1 1 2\n;only a comment\n+10k\n",
     {{1, "t", nullptr}, {2, "r1 1 2", nullptr}, {3, "", nullptr}, {4, "+10k", "Illegal continuation card: ignored."}}},
    {"an @ line ends the deck", "t\nr1 1 2 3\n@\nr2 1 2 3\n", {{1, "t", nullptr}, {2, "r1 1 2 3", nullptr}}},
    {"CR LF ends a line as LF does", "t\r\nr1 1 2\r\n\r\n+ 3\r\n.op\r\n",
     {{1, "t", nullptr}, {2, "r1 1 2  3", nullptr}, {4, ".op", nullptr}}},
    {"a lone CR stays in the line", "t\nr1 1\r2\n", {{1, "t", nullptr}, {2, "r1 1\r2", nullptr}}},
    {"reading keeps the case", "Title Case\nR1 A B 1K\n", {{1, "Title Case", nullptr}, {2, "R1 A B 1K", nullptr}}},
};

// A failed ASSERT returns from this helper only, so the calling test goes on and still frees its
// deck. The size check has to come first, because the loop indexes both vectors with one counter.
void expect_cards(DeckCard *deck, const std::vector<Card> &expected, const char *name)
{
    std::vector<DeckCard *> cards = cards_of(deck);
    ASSERT_EQ(cards.size(), expected.size()) << name;
    for (size_t i = 0; i < cards.size(); i++) {
        EXPECT_EQ(cards[i]->lineNumber, expected[i].line) << name << " card " << i;
        EXPECT_STREQ(cards[i]->text, expected[i].text) << name << " card " << i;
        // A card expected without an error must have a null error text; an empty string would fail
        // too.
        if (expected[i].error)
            EXPECT_STREQ(cards[i]->errorText, expected[i].error) << name << " card " << i;
        else
            EXPECT_EQ(cards[i]->errorText, nullptr) << name << " card " << i;
    }
}

}  // namespace

TEST(InpRead, CardsOfDecks)
{
    for (const ReadCase &c : read_cases) {
        DeckCard *deck = read_deck(c.input);
        expect_cards(deck, c.cards, c.name);
        inp_free_cards(&deck);
    }
}

TEST(InpRead, NulByteIsKeptAsANonPrintingCharacter)
{
    // a NUL would end the text before the line's end: the card would look empty or cut short
    const char text[] = "t\n\0.op\nr1 1\0 2 3\n";
    // The length is passed explicitly because building the string from the bare array would stop
    // at the first NUL, right after the title. The 1 subtracted is the terminator the compiler
    // adds to the literal.
    DeckCard *deck = read_deck(std::string(text, sizeof text - 1));
    expect_cards(deck, {{1, "t", nullptr}, {2, "_.op", nullptr}, {3, "r1 1_ 2 3", nullptr}}, "nul");
    inp_free_cards(&deck);
}

TEST(InpRead, JoinedCardKeepsItsPhysicalLines)
{
    // The comment between the continuations takes number 4 but is not one of the joined lines. The
    // card's own lines are therefore 2, 3 and 5, and r1 follows as 6.
    DeckCard *deck = read_deck("t\nv1 1 0\n+dc\n* between\n+5\nr1 1 0 1\n");
    std::vector<DeckCard *> cards = cards_of(deck);
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_STREQ(cards[1]->text, "v1 1 0 dc 5");
    std::vector<DeckCard *> lines = cards_of(cards[1]->sourceLines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_STREQ(lines[0]->text, "v1 1 0");
    EXPECT_EQ(lines[0]->lineNumber, 2);
    // The physical lines form a chain one level deep and have none of their own. A card that was
    // never joined, such as the title, has a null chain.
    EXPECT_EQ(lines[0]->sourceLines, nullptr);
    EXPECT_STREQ(lines[1]->text, "+dc");
    EXPECT_EQ(lines[1]->lineNumber, 3);
    EXPECT_STREQ(lines[2]->text, "+5");
    EXPECT_EQ(lines[2]->lineNumber, 5);
    EXPECT_EQ(cards[3]->lineNumber, 6);
    EXPECT_EQ(cards[0]->sourceLines, nullptr);
    inp_free_cards(&deck);
}

// Thousands of '+' lines, with comments among them, make one card in order; a B card joins
// without blanks; the card after the chain stays a card of its own.
TEST(InpRead, LongContinuationChainsJoinInOrder)
{
    const int count = 5000;
    // Both joining rules run over the same deck: 'v' puts a blank before each piece, 'b' does not.
    for (char letter : {'v', 'b'}) {
        std::string deck = std::string("t\n") + letter + "1 1 0 pwl(0 0\n";
        std::string joined = std::string(1, letter) + "1 1 0 pwl(0 0";
        for (int k = 1; k <= count; k++) {
            std::string point = std::to_string(k) + "u " + std::to_string(k % 2);
            deck += "+" + point + "\n";
            joined += (letter == 'b' ? "" : " ") + point;
            // With 5000 points this places a comment after points 1000, 2000, 3000, 4000 and 5000,
            // the last one directly before the closing "+)".
            if (k % 1000 == 0)
                deck += "* comment " + std::to_string(k) + "\n";
        }
        deck += "+)\nr1 1 0 1\n";
        joined += letter == 'b' ? ")" : " )";
        DeckCard *read = read_deck(deck);
        std::vector<DeckCard *> cards = cards_of(read);
        ASSERT_EQ(cards.size(), 8u) << letter;  // title, the card, five comments, r1
        EXPECT_EQ(std::string(cards[1]->text), joined) << letter;
        EXPECT_EQ(strlen(cards[1]->text), joined.size());
        std::vector<DeckCard *> lines = cards_of(cards[1]->sourceLines);
        // The first line, the 5000 points and the closing "+)"; the five comments are not counted.
        ASSERT_EQ(lines.size(), (size_t)count + 2) << letter;
        EXPECT_EQ(lines[0]->lineNumber, 2);
        EXPECT_STREQ(lines[1]->text, "+1u 1");
        // Until the first comment, point k stands on line k + 2, behind the title and the card's
        // first line. Point 1000 is thus on 1002, the comment on 1003 and point 1001 on 1004.
        EXPECT_EQ(lines[1000]->lineNumber, 1002);
        EXPECT_EQ(lines[1001]->lineNumber, 1004);  // after the first comment
        EXPECT_STREQ(lines[(size_t)count + 1]->text, "+)");
        EXPECT_STREQ(cards[2]->text, "* comment 1000");
        EXPECT_STREQ(cards[7]->text, "r1 1 0 1");
        // Title and first line make 2, then come 5000 points, 5 comments, the "+)" line and r1
        // itself: 5009.
        EXPECT_EQ(cards[7]->lineNumber, count + 2 + 5 + 2);
        inp_free_cards(&read);
    }
}

// A card an included file joined already goes on with the '+' lines after the .include.
TEST(InpRead, IncludedJoinedCardContinuesAfterTheInclude)
{
    inptest::TempDir dir("joinedinclude");
    std::string part = dir.file("part.cir", "* part\nv1 1 0\n+dc\n");
    // The "+5" follows the include's end marker, not the v1 card directly. The marker is a comment
    // card, and comments do not break a join, so the card from the included file is still the one
    // to continue.
    DeckCard *deck = read_deck("t\n.include " + part + "\n+5\n+ac 1\nr1 1 0 1\n");
    std::vector<DeckCard *> cards = cards_of(deck);
    ASSERT_EQ(cards.size(), 6u);  // title, the include's two markers, its comment and card, r1
    EXPECT_STREQ(cards[3]->text, "v1 1 0 dc 5 ac 1");
    std::vector<DeckCard *> lines = cards_of(cards[3]->sourceLines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_STREQ(lines[0]->text, "v1 1 0");
    EXPECT_STREQ(lines[1]->text, "+dc");
    EXPECT_STREQ(lines[2]->text, "+5");
    EXPECT_STREQ(lines[3]->text, "+ac 1");
    EXPECT_STREQ(cards[5]->text, "r1 1 0 1");
    inp_free_cards(&deck);
}

TEST(InpRead, LongLinesAreReadWhole)
{
    // The line is 3007 characters long, to show that the reader does not split or cut a line at a
    // buffer of ordinary size.
    std::string line = "r1 1 2 " + std::string(3000, '9');
    DeckCard *deck = read_deck("t\n" + line + "\n");
    ASSERT_NE(deck, nullptr);
    ASSERT_NE(deck->next, nullptr);
    EXPECT_EQ(std::string(deck->next->text), line);
    inp_free_cards(&deck);
}

TEST(InpRead, IncompleteLastLineIsKeptWithAWarning)
{
    inptest::Capture errors(&ErrorStream);
    DeckCard *deck = read_deck("t\nr1 1 2 3");
    // The warning is the only effect of the missing newline; the last card must still be complete.
    EXPECT_EQ(errors.text(), "Warning: Last line is not complete, no line termination\n");
    ASSERT_NE(deck->next, nullptr);
    EXPECT_STREQ(deck->next->text, "r1 1 2 3");
    inp_free_cards(&deck);
}

TEST(InpRead, IncludedCardsAreNumberedInSequence)
{
    inptest::TempDir dir("include");
    std::string three = dir.file("three.cir", "r1 1 2 1\nr2 2 3 1\nr3 3 0 1\n");
    std::string empty = dir.file("empty.cir", "");
    // Words after the file name are ignored, and the directive is recognised in either case. The
    // start marker keeps the spelling of the deck, so the second one reads "*INCLUDE".
    DeckCard *deck = read_deck("title\n.include " + three + " words after\n.INCLUDE " + empty + "\nr9 1 0 1\n");
    // Numbers run on through the included file, and both markers take one each. Three cards inside
    // markers 2 and 6 give 3 to 5, and the empty file still uses 7 and 8, so r9 is 9.
    std::vector<Card> expected = {
        {1, "title", nullptr},
        {2, nullptr, nullptr},
        {3, "r1 1 2 1", nullptr},
        {4, "r2 2 3 1", nullptr},
        {5, "r3 3 0 1", nullptr},
        {6, nullptr, nullptr},
        {7, nullptr, nullptr},
        {8, nullptr, nullptr},
        {9, "r9 1 0 1", nullptr},
    };
    std::string markers[] = {"*include " + three, "*end of: " + three, "*INCLUDE " + empty, "*end of: " + empty};
    // The expected cards only borrow these pointers, so the markers array must stay alive and
    // unchanged until the comparison is over.
    expected[1].text = markers[0].c_str();
    expected[5].text = markers[1].c_str();
    expected[6].text = markers[2].c_str();
    expected[7].text = markers[3].c_str();
    expect_cards(deck, expected, "include");
    inp_free_cards(&deck);
}

TEST(InpRead, IncludeProblemsDropTheLine)
{
    inptest::TempDir dir("badinclude");
    {
        inptest::Capture errors(&ErrorStream);
        DeckCard *deck = read_deck("t\n.include\nr1 1 0 1\n");
        EXPECT_EQ(errors.text(), "Error: .include filename missing\n");
        expect_cards(deck, {{1, "t", nullptr}, {2, "r1 1 0 1", nullptr}}, "missing name");
        inp_free_cards(&deck);
    }
    std::string missing = dir.path("absent.cir");
    // A failed open is reported on the process's stderr and not through ErrorStream, so it needs
    // gtest's capture.
    testing::internal::CaptureStderr();
    DeckCard *deck = read_deck("t\n.include " + missing + "\nr1 1 0 1\n");
    std::string reported = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix.
    EXPECT_EQ(reported.rfind(missing + ": ", 0), 0u) << reported;
    // the line stays as a comment carrying the error, so the deck is refused with its line number
    std::string reason = missing + ": " + strerror(ENOENT);
    // The temporary string behind c_str() lives until the end of the full expression, so the
    // pointer stays valid throughout the call. The failed include keeps number 2, which moves r1
    // to 3.
    expect_cards(deck, {{1, "t", nullptr}, {2, ("*include " + missing).c_str(), reason.c_str()},
                        {3, "r1 1 0 1", nullptr}},
                 "missing file");
    inp_free_cards(&deck);

    // a directory opens on some systems; it is refused on all alike
    std::string folder = dir.path("");
    testing::internal::CaptureStderr();
    deck = read_deck("t\n.include " + folder + "\nr1 1 0 1\n");
    reported = testing::internal::GetCapturedStderr();
    // The whole report is compared here, so a directory must give exactly the system's text for
    // EISDIR, whatever opening it did on this platform.
    EXPECT_EQ(reported, folder + ": " + strerror(EISDIR) + "\n");
    std::vector<DeckCard *> cards = cards_of(deck);
    ASSERT_EQ(cards.size(), 3u);
    ASSERT_NE(cards[1]->errorText, nullptr);
    EXPECT_EQ(std::string(cards[1]->errorText).rfind(folder + ": ", 0), 0u) << cards[1]->errorText;
    EXPECT_STREQ(cards[2]->text, "r1 1 0 1");
    inp_free_cards(&deck);
}

TEST(InpRead, IncludeThatComesBackToItselfIsRefused)
{
    inptest::TempDir dir("selfinclude");
    // Both paths are needed before either file is written, because each file names the other.
    std::string a = dir.path("a.cir");
    std::string b = dir.path("b.cir");
    dir.file("a.cir", "ra 1 0 1\n.include " + b + "\n");
    dir.file("b.cir", "rb 1 0 1\n.include " + a + "\n");
    DeckCard *deck = read_deck("t\n.include " + a + "\n");
    int refused = 0;
    // The chain is deck, a, b, and then a again. Only that second a is refused, and its card must
    // begin with '*' so that it stands in the deck as a comment.
    for (DeckCard *card : cards_of(deck)) {
        if (card->errorText) {
            refused++;
            EXPECT_STREQ(card->errorText, ("Error: .include of " + a + " includes itself - ignored").c_str());
            EXPECT_EQ(card->text[0], '*');
        }
    }
    EXPECT_EQ(refused, 1);
    // title, a's marker, ra, b's marker, rb, refused marker, b's end, a's end
    EXPECT_EQ(cards_of(deck).size(), 8u);
    inp_free_cards(&deck);
}

// Files included inside one another: 64 levels, the deck counted, are read; the include one
// level deeper is refused on its line, before its file is opened.
TEST(InpRead, IncludesNestedPastTheDeepestLevelAreRefused)
{
    inptest::TempDir dir("deepinclude");
    // Each file holds one resistor and includes the next. Seventy files are more than the limit
    // allows, so the refusal must come from the depth and not from a missing file at the chain's
    // end.
    for (int k = 0; k < 70; k++)
        dir.file("d" + std::to_string(k) + ".inc",
                 "r" + std::to_string(k) + " 1 0 1\n.include " + dir.path("d" + std::to_string(k + 1) + ".inc") + "\n");
    DeckCard *deck = read_deck("t\n.include " + dir.path("d0.inc") + "\n");
    int refused = 0, resistors = 0;
    for (DeckCard *card : cards_of(deck)) {
        // Adds 1 for a resistor card and 0 otherwise; the title starts with 't' and the markers
        // with '*'.
        resistors += card->text[0] == 'r';
        if (card->errorText) {
            refused++;
            EXPECT_STREQ(card->errorText,
                         ("Error: .include of " + dir.path("d63.inc") + " nested more than 64 deep - ignored").c_str());
        }
    }
    EXPECT_EQ(refused, 1);
    // The deck is level 1 and d0 level 2, so d62 is level 64 and the last one read. That makes 63
    // resistors, and d63, at level 65, is the one refused.
    EXPECT_EQ(resistors, 63);  // d0 to d62
    inp_free_cards(&deck);
}

TEST(InpRead, FoldCase)
{
    struct Case {
        const char *input;
        const char *folded;
    };
    // The high bit is dropped before a character is judged: 0xc1 becomes 0x41, 'A', and folds to
    // 'a', while 0x81 becomes 0x01, which does not print and turns into '_'. A tab is kept.
    const Case cases[] = {
        {"R1 A B 10K", "r1 a b 10k"},
        {"\x81x", "_x"},
        {"\xc1", "a"},
        {"a\tb", "a\tb"},
        {"x\x01y", "x_y"},
    };
    for (const Case &c : cases) {
        char text[32];
        // Folding works in place, so the input is copied out of the string literal, which must not
        // be written to.
        strcpy(text, c.input);
        inp_fold_case(text);
        EXPECT_STREQ(text, c.folded);
    }
    // A null text must be accepted; the check is that the call returns.
    inp_fold_case(nullptr);
}
