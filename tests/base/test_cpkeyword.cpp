// Keyword trees: the word sets of the completion classes and the command tree.
#include "fetest.h"

#include <set>
#include <string>
#include <vector>

using Words = std::vector<std::string>;

namespace {

// Reads one class's tree through cp_kwtolist. The words are copied into strings before the list is
// freed, so a result stays usable after the tree changes. A null root gives an empty result, which
// the swap test relies on.
Words listed(int kwClass)
{
    WordList *list = cp_kwtolist(cp_kwroots[kwClass]);
    Words words = words_of(list);
    cp_wlfree(list);
    return words;
}

// The keyword trees are globals that outlive a test, so the fixture empties them after each one.
// Without that, words left in a class would show up in the next test's lists, and the check for
// null roots after refused classes would fail.
class Keywords : public StreamCapture {
protected:
    void TearDown() override
    {
        // Bound by reference to pointer, so that the assignment clears the array's slot and not a
        // copy of it.
        for (KeywordNode *&root : cp_kwroots) {
            cp_kwfree(root);
            root = nullptr;
        }
        cp_kwfree(cp_commandtree);
        cp_commandtree = nullptr;
        // Last, because it restores and closes the captured streams: a message printed while the
        // trees are freed still goes to the temporary file.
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
    // Removing an absent word is silent and changes nothing; the empty error text at the end
    // covers this call too.
    cp_remkword(KW_VECTORS, "nothere");
    cp_addkword(KW_VECTORS, "vin");
    cp_addkword(KW_VECTORS, "vin");
    EXPECT_EQ(listed(KW_VECTORS), (Words{"va", "vin", "vout"}));

    // words that are prefixes of others, and characters above 127, keep byte order
    for (const char *w : {"b", "ab", "a", "abc", "\xe9t\xe9", "B"})
        cp_addkword(KW_DEVICES, w);
    // Bytes compare as unsigned: B (0x42) precedes a (0x61), and 0xe9 comes last. As a signed
    // char, 0xe9 would be negative and sort first.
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
    KeywordNode *prefix = cp_kwfind("node", root, 1, 0);
    ASSERT_NE(prefix, nullptr);
    EXPECT_EQ(prefix->invalid, 1);
    // The found prefix is an inner node of the tree, linked both ways with the node of its next
    // character.
    EXPECT_EQ(prefix->child->parent, prefix);
    EXPECT_EQ(cp_kwfind("nodex", root, 1, 0), nullptr);
    EXPECT_EQ(cp_kwfind("", root, 1, 0), nullptr);
}

TEST_F(Keywords, BadClassesAreRefused)
{
    cp_addkword(0, "x");
    cp_addkword(32, "x");
    EXPECT_EQ(take_errors(), "cp_addkword: Internal Error: bad class 0\n"
                             "cp_addkword: Internal Error: bad class 32\n");
    for (KeywordNode *root : cp_kwroots)
        EXPECT_EQ(root, nullptr);
    EXPECT_EQ(cp_kwswap(40, nullptr), nullptr);
    cp_remkword(-1, "x");
    // take_errors emptied the stream above, so only the swap and the removal are reported here.
    EXPECT_EQ(take_errors(), "cp_addkword: Internal Error: bad class 40\n"
                             "cp_addkword: Internal Error: bad class -1\n");
}

TEST_F(Keywords, SwapRestoresTheFirstSet)
{
    cp_addkword(KW_PLOTS, "tran1");
    cp_addkword(KW_PLOTS, "ac1");
    KeywordNode *first = cp_kwswap(KW_PLOTS, nullptr);
    EXPECT_EQ(listed(KW_PLOTS), Words{});
    cp_addkword(KW_PLOTS, "dc1");
    KeywordNode *second = cp_kwswap(KW_PLOTS, first);
    EXPECT_EQ(listed(KW_PLOTS), (Words{"ac1", "tran1"}));
    // The second tree is in no root any more, so TearDown would not reach it; the first is back in
    // its root and is freed there.
    cp_kwfree(second);
}

TEST_F(Keywords, CommandTreeKeepsMasks)
{
    cp_addcommand("ll", 1, 2, 4, 8);
    cp_addcommand("ls", 1, 1, 1, 1);
    KeywordNode *ll = cp_kwfind("ll", &cp_commandtree, 0, 0);
    ASSERT_NE(ll, nullptr);
    // Four different masks were given, so a mask stored in the wrong slot would show: index 2
    // holds the third, 4.
    EXPECT_EQ(ll->argMasks[2], 4);
    cp_remcommand("ll");
    EXPECT_EQ(cp_kwfind("ll", &cp_commandtree, 0, 0), nullptr);
    WordList *names = cp_kwtolist(cp_commandtree);
    EXPECT_EQ(words_of(names), (Words{"ls"}));
    cp_wlfree(names);
    WordList *one = cp_kwtolist_rec(cp_commandtree, 0);  // the first node and its children only
    EXPECT_EQ(words_of(one), (Words{"ls"}));
    cp_wlfree(one);
}

// Words that share prefixes of every length, entered in a scrambled order, with some removed and
// added back: the list is the sorted set, each word is found, and its prefixes that are no words
// are found only as prefixes.
TEST_F(Keywords, SharedPrefixesInAnyOrder)
{
    std::vector<std::string> words;
    unsigned seed = 12345;
    // A fixed seed and unsigned wrap-around repeat the same words on each run. Each call advances
    // the seed, then yields its bits 16 to 30, a number from 0 to 32767.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int i = 0; i < 400; i++) {
        std::string word;
        for (unsigned n = 1 + next() % 7; n > 0; n--)
            word += "abc\xe9"[next() % 4];
        words.push_back(word);
    }
    for (const std::string &w : words)
        cp_addkword(KW_NODES, w.c_str());
    std::set<std::string> removed;
    // Indexes 0, 5, 10 and so on are removed, then 0, 10, 20 and so on added back. Short words can
    // repeat among the 400, so the bookkeeping goes by word and not by index.
    for (size_t i = 0; i < words.size(); i += 5) {
        cp_remkword(KW_NODES, words[i].c_str());
        removed.insert(words[i]);
    }
    for (size_t i = 0; i < words.size(); i += 10) {
        cp_addkword(KW_NODES, words[i].c_str());
        removed.erase(words[i]);
    }
    std::set<std::string> expected(words.begin(), words.end());
    for (const std::string &w : removed)
        expected.erase(w);
    // std::set orders strings by unsigned bytes, the same order the tree lists them in, so the two
    // compare directly.
    EXPECT_EQ(listed(KW_NODES), Words(expected.begin(), expected.end()));

    KeywordNode **root = &cp_kwroots[KW_NODES];
    for (const std::string &w : expected) {
        KeywordNode *node = cp_kwfind(w.c_str(), root, 0, 0);
        ASSERT_NE(node, nullptr) << w;
        EXPECT_EQ(node->word, w);
        for (size_t n = 1; n < w.size(); n++) {
            std::string prefix = w.substr(0, n);
            if (expected.count(prefix))
                continue;
            EXPECT_EQ(cp_kwfind(prefix.c_str(), root, 0, 0), nullptr) << prefix;
            KeywordNode *kept = cp_kwfind(prefix.c_str(), root, 1, 0);
            ASSERT_NE(kept, nullptr) << prefix;
            EXPECT_EQ(kept->invalid, 1);
        }
    }
    for (const std::string &w : removed)
        EXPECT_EQ(cp_kwfind(w.c_str(), root, 0, 0), nullptr) << w;
    EXPECT_EQ(cp_kwfind("abcd", root, 1, 0), nullptr);  // d is in no word
    // finding prefixes changed nothing in the set
    EXPECT_EQ(listed(KW_NODES), Words(expected.begin(), expected.end()));
}

// An 80,000-character word and words along it: listed, found, and freed without recursion.
TEST_F(Keywords, VeryLongWords)
{
    std::string longest(80000, 'x');
    longest[40000] = 'y';
    std::string half = longest.substr(0, 40000);
    cp_addkword(KW_DEVICES, longest.c_str());
    EXPECT_EQ(cp_kwfind(half.c_str(), &cp_kwroots[KW_DEVICES], 0, 0), nullptr);
    cp_addkword(KW_DEVICES, half.c_str());
    cp_addkword(KW_DEVICES, (half + "z").c_str());
    cp_addkword(KW_DEVICES, "w");
    // The long words part at index 40000, where half ends, longest has y and the last has z; a
    // word precedes its extensions.
    EXPECT_EQ(listed(KW_DEVICES), (Words{"w", half, longest, half + "z"}));
    KeywordNode *node = cp_kwfind(longest.c_str(), &cp_kwroots[KW_DEVICES], 0, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->word, longest);
    EXPECT_EQ(cp_kwfind((longest + "x").c_str(), &cp_kwroots[KW_DEVICES], 1, 0), nullptr);
    // Starting at half's node lists that word and those below it, so w is absent.
    WordList *under = cp_kwtolist_rec(cp_kwfind(half.c_str(), &cp_kwroots[KW_DEVICES], 0, 0), 0);
    EXPECT_EQ(words_of(under), (Words{half, longest, half + "z"}));
    cp_wlfree(under);
}
