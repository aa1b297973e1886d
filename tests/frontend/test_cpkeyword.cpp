// Keyword trees: the word sets of the completion classes and the command tree.
#include "fetest.h"

using Words = std::vector<std::string>;

namespace {

// Copies the words out before freeing the list, so callers get plain strings and own nothing.
Words listed(int kwClass)
{
    WordList *list = cp_kwtolist(cp_kwroots[kwClass]);
    Words words = words_of(list);
    cp_wlfree(list);
    return words;
}

class Keywords : public StreamCapture {
protected:
    void TearDown() override
    {
        // The roots are globals shared by the whole test program. Looping by reference lets the
        // null be stored in the array itself; with a copy, the next test would start from freed
        // nodes.
        for (KeywordNode *&root : cp_kwroots) {
            cp_kwfree(root);
            root = nullptr;
        }
        cp_kwfree(cp_commandtree);
        cp_commandtree = nullptr;
        StreamCapture::TearDown();
    }
};

}  // namespace

TEST_F(Keywords, AddRemoveAndList)
{
    for (const char *w : {"vin", "vout", "va"})
        cp_addkword(KW_VECTORS, w);
    EXPECT_EQ(listed(KW_VECTORS), (Words{"va", "vin", "vout"}));  // the prefix v is no word
    cp_remkword(KW_VECTORS, "vin");
    EXPECT_EQ(listed(KW_VECTORS), (Words{"va", "vout"}));
    // Removing a word that was never added changes nothing and writes no message; the error stream
    // is checked at the end of the test.
    cp_remkword(KW_VECTORS, "nothere");
    cp_addkword(KW_VECTORS, "vin");
    // A word added twice is listed once.
    cp_addkword(KW_VECTORS, "vin");
    EXPECT_EQ(listed(KW_VECTORS), (Words{"va", "vin", "vout"}));

    // words that are prefixes of others, and characters above 127, keep byte order
    for (const char *w : {"b", "ab", "a", "abc", "\xe9t\xe9", "B"})
        cp_addkword(KW_DEVICES, w);
    // Bytes compare as unsigned: "B" (0x42) comes before "a" (0x61), and 0xe9 comes last. Compared
    // as signed characters, 0xe9 would be negative and sort first.
    EXPECT_EQ(listed(KW_DEVICES), (Words{"B", "a", "ab", "abc", "b", "\xe9t\xe9"}));
    EXPECT_EQ(take_errors(), "");
}

TEST_F(Keywords, FindHonoursTheInvalidFlag)
{
    cp_addkword(KW_NODES, "node1");
    KeywordNode **root = &cp_kwroots[KW_NODES];
    ASSERT_NE(cp_kwfind("node1", root, 0, 0), nullptr);
    EXPECT_STREQ(cp_kwfind("node1", root, 0, 0)->word, "node1");
    EXPECT_EQ(cp_kwfind("node", root, 0, 0), nullptr);  // only a prefix
    // A nonzero third argument also accepts nodes that exist only as a prefix of longer words.
    // Adding "node1" created such a node for "node" and flagged it invalid, which is why the
    // search above, with 0, returned null.
    KeywordNode *prefix = cp_kwfind("node", root, 1, 0);
    ASSERT_NE(prefix, nullptr);
    EXPECT_EQ(prefix->invalid, 1);
    EXPECT_EQ(prefix->child->parent, prefix);
    // Accepting prefixes doesn't loosen the match: a word that runs past the stored nodes, or an
    // empty one, still finds nothing.
    EXPECT_EQ(cp_kwfind("nodex", root, 1, 0), nullptr);
    EXPECT_EQ(cp_kwfind("", root, 1, 0), nullptr);
}

TEST_F(Keywords, BadClassesAreRefused)
{
    cp_addkword(0, "x");
    cp_addkword(32, "x");
    EXPECT_EQ(take_errors(), "cp_addkword: Internal Error: bad class 0\n"
                             "cp_addkword: Internal Error: bad class 32\n");
    // The refused calls must not have touched the roots, so every class is still empty.
    for (KeywordNode *root : cp_kwroots)
        EXPECT_EQ(root, nullptr);
    EXPECT_EQ(cp_kwswap(40, nullptr), nullptr);
    cp_remkword(-1, "x");
    // The prefix of the message is cp_addkword for the swap and remove calls too.
    EXPECT_EQ(take_errors(), "cp_addkword: Internal Error: bad class 40\n"
                             "cp_addkword: Internal Error: bad class -1\n");
}

TEST_F(Keywords, SwapRestoresTheFirstSet)
{
    cp_addkword(KW_PLOTS, "tran1");
    cp_addkword(KW_PLOTS, "ac1");
    // Swapping in null leaves the class empty and hands the old tree to the caller, who has to put
    // it back or free it.
    KeywordNode *first = cp_kwswap(KW_PLOTS, nullptr);
    EXPECT_EQ(listed(KW_PLOTS), Words{});
    cp_addkword(KW_PLOTS, "dc1");
    KeywordNode *second = cp_kwswap(KW_PLOTS, first);
    EXPECT_EQ(listed(KW_PLOTS), (Words{"ac1", "tran1"}));
    // After the second swap this tree is no longer reachable from cp_kwroots, so TearDown would
    // not free it. The first tree is back in its slot and is left to TearDown.
    cp_kwfree(second);
}

TEST_F(Keywords, CommandTreeKeepsMasks)
{
    cp_addcommand("ll", 1, 2, 4, 8);
    cp_addcommand("ls", 1, 1, 1, 1);
    KeywordNode *ll = cp_kwfind("ll", &cp_commandtree, 0, 0);
    ASSERT_NE(ll, nullptr);
    // The masks are stored in argument order, so index 2 holds the third one. Four different
    // values make a mix-up visible.
    EXPECT_EQ(ll->argMasks[2], 4);
    cp_remcommand("ll");
    // Both commands share the prefix "l", so removing ll has to leave the branch of ls intact.
    EXPECT_EQ(cp_kwfind("ll", &cp_commandtree, 0, 0), nullptr);
    WordList *names = cp_kwtolist(cp_commandtree);
    EXPECT_EQ(words_of(names), (Words{"ls"}));
    cp_wlfree(names);
    // The first node here is the prefix "l", which is no command itself, so only its child ls is
    // listed.
    WordList *one = cp_kwtolist_rec(cp_commandtree, 0);  // the first node and its children only
    EXPECT_EQ(words_of(one), (Words{"ls"}));
    cp_wlfree(one);
}
