// Word lists: the routines whose odd cases code-model libraries rely on.
#include "fetest.h"

#include <cstring>

using Words = std::vector<std::string>;

// Positions count from 0, unlike the "$l[2]" form. Since a position past the end yields the last
// node, a loop cannot rely on null from cp_wlnth to find the end of a list.
TEST(WordList, LengthAndNth)
{
    EXPECT_EQ(cp_wllength(nullptr), 0);
    EXPECT_EQ(cp_wlnth(2, nullptr), nullptr);
    WordList *list = make_list({"a", "b", "c"});
    EXPECT_EQ(cp_wllength(list), 3);
    EXPECT_EQ(cp_wlnth(0, list), list);
    EXPECT_STREQ(cp_wlnth(1, list)->word, "b");
    EXPECT_STREQ(cp_wlnth(5, list)->word, "c");  // past the end: the last node
    EXPECT_EQ(cp_wlfirst(cp_wlnth(2, list)), list);
    cp_wlfree(list);
}

TEST(WordList, Range)
{
    struct Case {
        int low, up;
        Words kept;
    };
    // Both bounds are inclusive and count from 0. A low above up reverses the result, and then a
    // low past the end starts at the last word: 9 to 0 gives all five backwards. In forward order
    // such a low keeps nothing.
    const Case cases[] = {
        {1, 3, {"b", "c", "d"}},
        {3, 1, {"d", "c", "b"}},
        {0, 0, {"a"}},
        {2, 9, {"c", "d", "e"}},
        {5, 7, {}},  // low beyond the end
        {9, 0, {"e", "d", "c", "b", "a"}},
    };
    for (const Case &c : cases) {
        // The input list is given up to cp_wlrange; only the result is freed here.
        WordList *list = cp_wlrange(make_list({"a", "b", "c", "d", "e"}), c.low, c.up);
        EXPECT_EQ(words_of(list), c.kept) << c.low << "-" << c.up;
        if (list) {
            EXPECT_EQ(list->previous, nullptr);
            EXPECT_EQ(cp_wlfirst(cp_wlnth(99, list)), list);  // links consistent both ways
        }
        cp_wlfree(list);
    }
}

TEST(WordList, ToStringCopyAppendReverse)
{
    WordList *list = make_list({"a", "b", "c"});
    char *text = cp_wltostring(list);
    EXPECT_STREQ(text, "a b c");
    vtmem_free(&text);

    WordList *copy = cp_wlcopy(list);
    vtmem_free(&copy->word);
    // Changing a word in the copy must not show in the original, which proves the words are
    // duplicated along with the nodes.
    copy->word = dup_string("x");
    EXPECT_EQ(words_of(list), (Words{"a", "b", "c"}));

    EXPECT_EQ(cp_wlappend(nullptr, copy), copy);
    // From here the copy's nodes belong to list, so the single cp_wlfree at the end covers both.
    list = cp_wlappend(list, copy);
    EXPECT_EQ(words_of(list), (Words{"a", "b", "c", "x", "b", "c"}));
    list = cp_wlreverse(list);
    EXPECT_EQ(words_of(list), (Words{"c", "b", "x", "c", "b", "a"}));
    EXPECT_EQ(list->previous, nullptr);
    EXPECT_EQ(cp_wlreverse(nullptr), nullptr);

    // Even a null list gives an allocated string that the caller has to free.
    char *empty = cp_wltostring(nullptr);
    EXPECT_STREQ(empty, "");
    vtmem_free(&empty);
    cp_wlfree(list);
}

TEST(WordList, FreeFromTheMiddleKeepsTheHead)
{
    WordList *list = make_list({"a", "b", "c", "d"});
    // The node before the freed part gets its next link cleared, so the front stays a valid list
    // and needs its own cp_wlfree.
    cp_wlfree(cp_wlnth(2, list));
    EXPECT_EQ(words_of(list), (Words{"a", "b"}));
    EXPECT_EQ(list->next->next, nullptr);
    cp_wlfree(list);
}

TEST(WordList, SpliceAndInsert)
{
    WordList *list = make_list({"a", "b", "c"});
    // Returns the last inserted node, so a caller can go on behind the replacement without
    // scanning it again.
    WordList *last = cp_wlsplice(list->next, make_list({"x", "y"}));
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->word, "y");
    EXPECT_EQ(words_of(list), (Words{"a", "x", "y", "c"}));
    EXPECT_STREQ(last->next->previous->word, "y");

    EXPECT_EQ(cp_wlsplice(list->next, nullptr), nullptr);  // an empty replacement removes it
    EXPECT_EQ(words_of(list), (Words{"a", "y", "c"}));
    EXPECT_EQ(list->next->previous, list);

    // The new node goes after the given one and takes over the duplicated string.
    WordList *fresh = cp_wlinsert(list, dup_string("n"));
    EXPECT_EQ(words_of(list), (Words{"a", "n", "y", "c"}));
    EXPECT_EQ(fresh->next->previous, fresh);
    cp_wlfree(list);
}

TEST(WordList, SortComparesUnsignedBytes)
{
    WordList *list = make_list({"b", "B", "a", quoted("a"), "ab"});
    WordList *second = list->next;
    cp_wlsort(list);
    // The quoted "a" comes last because its quote bit counts in an unsigned comparison.
    EXPECT_EQ(words_of(list), (Words{"B", "a", "ab", "b", quoted("a")}));
    EXPECT_EQ(list->next, second);  // the nodes stay, the words move
    cp_wlfree(list);
}

TEST(WordList, Split)
{
    struct Case {
        const char *text;
        Words pieces;
    };
    // A piece ends with its delimiter, so the "/" after ")" stands alone. Text with no delimiter
    // before its last character gives an empty list, not one piece, and callers must handle that.
    const Case cases[] = {
        {"vm(a,b)/vm(c)", {"vm(a,b)", "/", "vm(c)"}},
        {"v(1)", {}},         // the only delimiter ends the text
        {"abc", {}},          // none at all
        {"a+b", {"a+", "b"}},
        {"a+b-", {"a+", "b-"}},
    };
    for (const Case &c : cases) {
        WordList *list = cp_wlsplit(c.text, ")/+-*^");
        EXPECT_EQ(words_of(list), c.pieces) << c.text;
        cp_wlfree(list);
    }
}

TEST_F(StreamCapture, PrintClearsQuoteBits)
{
    WordList *list = make_list({"a" + quoted("b c"), "d"});
    cp_wlprint(list, output);
    EXPECT_EQ(take_output(), "ab c d");
    WordList *one = cp_wlsingle("solo");
    EXPECT_EQ(words_of(one), (Words{"solo"}));
    cp_wlfree(one);
    cp_wlfree(list);
}
