// Word expansion: brace alternatives, backquotes, tilde and wildcard words, and the matcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cpvariable.h"
#include "frontend/cpcsh.h"
#include "tests/base/fetest.h"

using Words = std::vector<std::string>;

TEST(Braces, AlternativesMultiplyInOrder)
{
    struct Case {
        const char *word;
        Words expected;
    };
    // The leftmost brace group varies slowest, so x{1,2}{a,b} gives 2 * 2 words with both x1 words
    // first. A nested group is finished before the next outer alternative: ab1, ab2, then ac. An
    // empty alternative counts as one, and an empty word gives a list of one empty word, not an
    // empty list.
    const Case cases[] = {
        {"a{b,c}d", {"abd", "acd"}},
        {"x{1,2}{a,b}", {"x1a", "x1b", "x2a", "x2b"}},
        {"a{b{1,2},c}", {"ab1", "ab2", "ac"}},
        {"{,x}y", {"y", "xy"}},
        {"plain", {"plain"}},
        {"a}b", {"a}b"}},  // a lone '}' is an ordinary character
        {"", {""}},
    };
    for (const Case &c : cases) {
        WordList *r = cp_braces(c.word);
        EXPECT_EQ(words_of(r), c.expected) << c.word;
        // The list returned by cp_braces belongs to the caller.
        cp_wlfree(r);
    }
}

TEST_F(StreamCapture, MissingBraceStopsTheLine)
{
    // In "a{b{c}" the only "}" closes the inner group, which leaves the outer one open.
    for (const char *word : {"a{b", "a{b{c}", "{"}) {
        EXPECT_EQ(cp_braces(word), nullptr) << word;
        EXPECT_EQ(take_errors(), "Error: missing }.\n") << word;
    }
    // a quoted brace is no brace
    WordList *r = cp_braces(quoted("{").c_str());
    // The quote mark survives expansion, so the word comes back exactly as it went in.
    EXPECT_EQ(words_of(r), Words{quoted("{")});
    cp_wlfree(r);

    WordList *line = make_list({"echo", "a{b", "c"});
    line = cp_expandwords(line);
    EXPECT_EQ(words_of(line), (Words{"<none>", "a{b", "c"}));
    cp_wlfree(line);
}

TEST(Expansion, BracesThenTildeAndGlobsStayWithoutCandidates)
{
    // cp_noglob is a global, so its value is put back after the part that changes it.
    int32_t savedNoglob = cp_noglob;
    WordList *line = make_list({"echo", "a{1,2}", "~user", "*.cir", "[ab"});
    line = cp_expandwords(line);
    EXPECT_EQ(words_of(line), (Words{"echo", "a1", "a2", "~user", "*.cir", "[ab"}));
    cp_wlfree(line);

    // Even with the flag at 0, wildcard words come through unchanged.
    cp_noglob = 0;
    line = make_list({"echo", "*", "x?"});
    line = cp_expandwords(line);
    EXPECT_EQ(words_of(line), (Words{"echo", "*", "x?"}));
    cp_wlfree(line);
    cp_noglob = savedNoglob;

    // The result is 1 when the word holds no wildcard character; a "[" without its "]" already
    // counts as one.
    EXPECT_EQ(cp_noglobchars("abc"), 1);
    EXPECT_EQ(cp_noglobchars("a[b"), 0);
    EXPECT_EQ(cp_noglobchars("a?"), 0);
}

TEST_F(StreamCapture, GlobMatch)
{
    struct Case {
        const char *pattern;
        const char *text;
        int match;
    };
    // The pattern has to cover the whole text, so "abc" and "ab" fail against each other both
    // ways. "*" may stand for nothing, while "?" needs exactly one character. A leading dot is
    // matched only by a dot in the pattern, not by "*" or "?".
    const Case cases[] = {
        {"a*c", "abbc", 1}, {"a?c", "ac", 0},     {"a?c", "abc", 1},   {"[a-c]x", "bx", 1},
        {"[^a-c]x", "bx", 0}, {"[^a-c]x", "dx", 1}, {"*", ".hidden", 0}, {"?x", ".x", 0},
        {".*", ".hidden", 1}, {"*", "", 1},        {"a*", "a", 1},      {"*b", "", 0},
        {"abc", "abc", 1},  {"abc", "ab", 0},     {"ab", "abc", 0},    {"[xyz]", "y", 1},
        {"r*.c?", "rx.cp", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cp_globmatch(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
    // the text's quote bits do not count
    EXPECT_EQ(cp_globmatch("a*c", quoted("abc").c_str()), 1);
    // One check after the loop covers the rows above: a mismatch is an ordinary result and writes
    // no message.
    EXPECT_EQ(take_errors(), "");

    EXPECT_EQ(cp_globmatch("[ab", "a"), 0);
    EXPECT_EQ(take_errors(), "Error: missing ].\n");
}

TEST(Backquote, ContentsStayAsText)
{
    struct Case {
        const char *word;
        const char *expected;
    };
    // Only the backquotes go away; the text between them is not run as a command. Each row stays a
    // single word, even with a space inside, and two neighbouring pairs join into "ab".
    const Case cases[] = {
        {"`abc`", "abc"},
        {"x`a b`y", "xa by"},
        {"`a``b`", "ab"},
        {"p`open", "popen"},  // an unclosed backquote runs to the end of the word
        {"none", "none"},
    };
    for (const Case &c : cases) {
        WordList *line = make_list({c.word});
        line = cp_backquote(line);
        EXPECT_EQ(words_of(line), Words{c.expected}) << c.word;
        cp_wlfree(line);
    }
    // a quoted backquote is an ordinary character
    WordList *line = make_list({quoted("`") + "a"});
    line = cp_backquote(line);
    EXPECT_EQ(words_of(line), Words{quoted("`") + "a"});
    cp_wlfree(line);
}

TEST(Backquote, WordsAreBounded)
{
    // The 600 characters are meant to exceed CP_MAXWORD, so the expanded word is cut to exactly
    // that length.
    std::string inner(600, 'x');
    WordList *line = make_list({"`" + inner + "`"});
    line = cp_backquote(line);
    EXPECT_EQ(std::string(line->word).size(), size_t(CP_MAXWORD));
    cp_wlfree(line);
}
