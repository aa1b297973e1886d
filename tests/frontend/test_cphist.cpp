// The history: event references, word selectors and modifiers, the quick substitution, the
// limit on its length and the history listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cpvariable.h"
#include "frontend/cpcsh.h"
#include "tests/base/fetest.h"

using Words = std::vector<std::string>;

namespace {

// Three events numbered 1 to 3, and the reader's counter after them.
class History : public StreamCapture {
protected:
    void SetUp() override
    {
        StreamCapture::SetUp();
        clear();
        savedEvent = cp_event;
        add(1, {"echo", "one", "two"});
        add(2, {"print", "v(1)", "v(2)", "v(3)"});
        add(3, {"let", "x", "=", "3"});
        cp_event = 4;
    }
    void TearDown() override
    {
        clear();
        cp_event = savedEvent;
        StreamCapture::TearDown();
    }
    static void clear()
    {
        while (cp_histlength() > 0)
            cp_histdroplast();
    }
    static void add(int event, const Words &words)
    {
        WordList *list = make_list(words);
        cp_histappend(event, list);
        cp_wlfree(list);
    }
    static Words expand(const Words &line)
    {
        WordList *list = cp_historyexpand(make_list(line));
        Words out = words_of(list);
        cp_wlfree(list);
        return out;
    }
    int32_t savedEvent = 1;
};

}  // namespace

TEST_F(History, References)
{
    struct Case {
        Words line;
        Words expected;
    };
    const Case cases[] = {
        {{"!!"}, {"let", "x", "=", "3"}},
        {{"!1"}, {"echo", "one", "two"}},
        {{"!-2"}, {"print", "v(1)", "v(2)", "v(3)"}},  // the counter less two
        {{"!pr"}, {"print", "v(1)", "v(2)", "v(3)"}},
        {{"!?one?"}, {"echo", "one", "two"}},
        {{"!?tw"}, {"echo", "one", "two"}},
        {{"!!:$"}, {"3"}},
        {{"!2:*"}, {"v(1)", "v(2)", "v(3)"}},
        {{"!2:1"}, {"v(1)"}},
        {{"!2:2-3"}, {"v(2)", "v(3)"}},
        {{"!2:1*"}, {"v(1)", "v(2)", "v(3)"}},
        {{"!2:2-"}, {"v(2)", "v(3)"}},
        {{"!2:-1"}, {"print", "v(1)"}},
        {{"!2$"}, {"v(3)"}},
        {{"echo", "!1:2"}, {"echo", "two"}},
        {{"x=!!:$"}, {"x=3"}},            // the text before the '!' joins the first word
        {{"!1:1x"}, {"onex"}},            // the text after the reference joins the last word
        {{"!1:s/o/0/"}, {"ech0", "one", "two"}},  // the first word that holds it, once
        {{"!1:s/ne/NE"}, {"echo", "oNE", "two"}},
        {{"^x^y"}, {"let", "y", "=", "3"}},       // on the newest event
        {{"^q^y"}, {"let", "x", "=", "3"}},       // nothing to change: the event as it is
        {{"echo", "!"}, {"echo", "!"}},   // a lone '!' stands for itself
        {{"a", quoted("!!")}, {"a", quoted("!!")}},
    };
    for (const Case &c : cases) {
        std::string line;
        for (const std::string &w : c.line)
            line += w + " ";
        EXPECT_EQ(expand(c.line), c.expected) << line;
        EXPECT_EQ(take_errors(), "") << line;
    }
    EXPECT_EQ(take_output(), "");

    expand({"!!"});
    EXPECT_EQ(cp_histchanged(), 1);
    expand({"echo", "!"});
    EXPECT_EQ(cp_histchanged(), 0);
}

TEST_F(History, FailedReferencesIgnoreTheLine)
{
    struct Case {
        Words line;
        const char *message;
    };
    const Case cases[] = {
        {{"!9"}, "9: event not found.\n"},
        {{"!-9"}, "-5: event not found.\n"},
        {{"!zz"}, "zz: event not found.\n"},
        {{"!?zz?"}, "zz: event not found.\n"},
        {{"!2:7"}, "Error: bad event number 7\n"},
        {{"!2:^"}, "Error: ^: bad modifier.\n"},
        {{"!2:%"}, "Error: %: bad modifier.\n"},
        {{"echo", "!2:%x"}, "Error: %x: bad modifier.\n"},
    };
    for (const Case &c : cases) {
        Words got = expand(c.line);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0], "<none>") << c.message;
        EXPECT_EQ(take_errors(), c.message);
    }
    // one word has no words after the command: !* fails without a message
    add(4, {"alone"});
    cp_event = 5;
    EXPECT_EQ(expand({"!!:*"})[0], "<none>");
    EXPECT_EQ(take_errors(), "");

    // :p prints the words and the line is not run
    EXPECT_EQ(expand({"!1:p"})[0], "<none>");
    EXPECT_EQ(take_output(), "echo one two\n");

    for (const char *bad : {"!1:s/q", "!1:s"}) {
        EXPECT_EQ(expand({bad}), (Words{"echo", "one", "two"}));
        EXPECT_EQ(take_errors(), "Bad substitute.\n");
    }
}

TEST_F(History, EmptyHistory)
{
    clear();
    EXPECT_EQ(expand({"!!"})[0], "<none>");
    EXPECT_EQ(take_errors(), "0: event not found.\n");
    EXPECT_EQ(expand({"^a^b"})[0], "<none>");
    EXPECT_EQ(take_errors(), "0: event not found.\n");
    EXPECT_EQ(expand({"!:1"})[0], "<none>");
    EXPECT_EQ(take_errors(), "Event not found.\n");
}

TEST_F(History, ListingAndLimit)
{
    WordList *args = make_list({"2"});
    com_history(args);  // events 1 (4 - 1 - 2) to 3
    cp_wlfree(args);
    EXPECT_EQ(take_output(), "1\techo one two\n2\tprint v(1) v(2) v(3)\n3\tlet x = 3\n");
    args = make_list({"-r", "1"});
    com_history(args);
    cp_wlfree(args);
    EXPECT_EQ(take_output(), "3\tlet x = 3\n2\tprint v(1) v(2) v(3)\n");

    int32_t savedMax = cp_maxhistlength;
    cp_maxhistlength = 2;
    add(4, {"a"});
    add(5, {"b"});
    EXPECT_EQ(cp_histlength(), 3);  // at most the limit and one more
    cp_event = 6;
    com_history(nullptr);
    EXPECT_EQ(take_output(), "3\tlet x = 3\n4\ta\n5\tb\n");
    EXPECT_EQ(expand({"!2"})[0], "<none>");
    EXPECT_EQ(take_errors(), "2: event not found.\n");
    EXPECT_EQ(take_errors(), "");
    cp_maxhistlength = savedMax;
}

TEST(HistorySubstitute, FirstPlaceOnly)
{
    struct Case {
        const char *pattern;
        const char *word;
        const char *expected;  // none: no change
    };
    const Case cases[] = {
        {"/x/y/", "axbx", "aybx"}, {"/x/y", "x", "y"}, {"^ab^", "cabd", "cd"},
        {"/q/r/", "abc", nullptr},
    };
    for (const Case &c : cases) {
        char *r = cp_histsubstitute(c.pattern, c.word);
        if (c.expected)
            EXPECT_STREQ(r, c.expected) << c.pattern;
        else
            EXPECT_EQ(r, nullptr) << c.pattern;
        vtmem_free(&r);
    }
}
