// The command-line reader: lines into words, quote bits, the limits and the parse-line steps.
#include "fetest.h"

#include <cstring>

#include "base/cpseams.h"

using Words = std::vector<std::string>;

namespace {

struct LexCase {
    std::string line;
    bool none;  // the lexer gives no list
    Words words;
};

const LexCase lexCases[] = {
    {"set x = 'a b' y", false, {"set", "x", "=", quoted("a b"), "y"}},
    {"plot v(1,2), i(vin)", false, {"plot", "v(1,2)", "i(vin)"}},
    {"#comment", true, {}},
    {" #x", false, {"#x"}},
    {"a # b", false, {"a", "#", "b"}},
    {"echo a\\;b", false, {"echo", "a" + quoted(";") + "b"}},
    {"print @r1[i]", false, {"print", "@r1[i]"}},
    {"x@y", false, {"x", "@y"}},
    {"", false, {"<none>"}},
    {"   \t ", false, {"<none>"}},
    {"a=b", false, {"a", "=", "b"}},
    {"a==b", false, {"a", "=", "=", "b"}},
    {"a= b", false, {"a", "=", "b"}},
    {"set l=(1 2)", false, {"set", "l", "=", "(1", "2)"}},
    {"a,b", false, {"a", "b"}},
    {"a , b", false, {"a", ",", "b"}},
    {"f(a,b),c", false, {"f(a,b)", "c"}},
    {"(a,b", false, {"(a,b"}},
    // a comma inside an open brace separates alternatives, not words
    {"echo a{b,c}d", false, {"echo", "a{b,c}d"}},
    {"echo x{1,2}{a,b},y", false, {"echo", "x{1,2}{a,b}", "y"}},
    {"a{b{1,2},c}", false, {"a{b{1,2},c}"}},
    {"a{b,c d,e}", false, {"a{b,c", "d", "e}"}},  // a blank ends the word and its brace
    {"}a,b", false, {"}a", "b"}},
    {"a\\{b,c}", false, {"a" + quoted("{") + "b", "c}"}},
    {"echo a ; echo b", false, {"echo", "a", ";", "echo", "b"}},
    {"echo a;b", false, {"echo", "a;b"}},
    {"echo \"a b\" c", false, {"echo", "\"a b\"", "c"}},
    {"echo \"a\\\"b\"", false, {"echo", "\"a" + quoted("\"") + "b\""}},
    {"echo \"a=b,c\"", false, {"echo", "\"a=b,c\""}},
    {"echo `ls x`y", false, {"echo", "`ls x`y"}},
    {"echo \"open", false, {"echo", "\"open"}},
    {"echo 'open", false, {"echo", quoted("open")}},
    {"x'a b'y", false, {"x" + quoted("a b") + "y"}},
    {"a\tb", false, {"a", "b"}},
    {"trail\\", false, {"trail"}},          // a backslash at the end is dropped
    {"a\x16 b", false, {"a" + quoted(" ") + "b"}},  // control-V quotes like a backslash
    {"esc\x1b", false, {"esc["}},
    {"\xe9t\xe9", false, {"iti"}},         // input loses its high bit
    {"ab\xff" "cd", true, {}},             // the byte 0xFF reads as the end of input
    {"a\x04 b", true, {}},                 // control-D
};

}  // namespace

TEST_F(StreamCapture, LexerTable)
{
    for (const LexCase &c : lexCases) {
        WordList *list = cp_readwords(c.line.c_str());
        if (c.none) {
            EXPECT_EQ(list, nullptr) << c.line;
        } else {
            EXPECT_EQ(words_of(list), c.words) << c.line;
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->previous, nullptr);
        }
        cp_wlfree(list);
    }
    EXPECT_EQ(take_errors(), "");
}

TEST_F(StreamCapture, LexerCutsLongWordsAndLines)
{
    std::string text(600, 'w');
    WordList *list = cp_readwords(text.c_str());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::strlen(list->word), 511u);
    EXPECT_EQ(list->next, nullptr);  // the rest of the text is not read
    EXPECT_EQ(take_errors(), "Warning: word too long.\nWarning: line too long.\n");
    cp_wlfree(list);

    // a word that fills the buffer right at the end of the text ends there
    std::string exact(511, 'e');
    list = cp_readwords(exact.c_str());
    EXPECT_EQ(words_of(list), (Words{exact}));
    EXPECT_EQ(take_errors(), "");
    cp_wlfree(list);

    // words before the limit are kept, the word at it is cut
    std::string words = "a b " + std::string(515, 'c') + " d";
    list = cp_readwords(words.c_str());
    EXPECT_EQ(words_of(list), (Words{"a", "b", std::string(507, 'c')}));
    EXPECT_EQ(take_errors(), "Warning: line too long.\n");
    cp_wlfree(list);

    // a quoted run stops at 510 characters and is closed
    std::string quote = "\"" + std::string(600, 'q') + "\"";
    list = cp_readwords(quote.c_str());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(list->word), "\"" + std::string(509, 'q') + "\"");
    take_errors();
    cp_wlfree(list);
}

TEST(Quotes, StripAndDequote)
{
    std::string q = quoted("ab") + "c";
    char *word = dup_string(q.c_str());
    cp_stripword(word);
    EXPECT_STREQ(word, "abc");
    cp_stripword(nullptr);
    vtmem_free(&word);

    struct Case {
        const char *in;
        const char *out;
    };
    const Case cases[] = {{"\"abc\"", "abc"}, {"abc\"", "abc"}, {"\"abc", "abc"},
                          {"abc", "abc"},     {"\"", ""},        {"", ""}};
    for (const Case &c : cases) {
        char *copy = cp_dequote(c.in);
        EXPECT_STREQ(copy, c.out) << c.in;
        vtmem_free(&copy);
    }
    EXPECT_EQ(cp_dequote(nullptr), nullptr);

    WordList *list = make_list({quoted("x"), "y" + quoted("z")});
    cp_stripwords(list);
    EXPECT_EQ(words_of(list), (Words{"x", "yz"}));
    cp_wlfree(list);
}

TEST(Reader, WithoutATextReadsEndOfInput)
{
    int event = cp_event;
    EXPECT_EQ(cp_parseline(nullptr), nullptr);
    EXPECT_EQ(cp_event, event + 1);
    WordList *list = cp_parseline("a b");
    EXPECT_EQ(cp_event, event + 1);  // a text is not a new event
    EXPECT_EQ(words_of(list), (Words{"a", "b"}));
    cp_wlfree(list);
}

// A typed line is read as console input: its characters, then the end of the line, then the
// end of input; a comment line leaves nothing behind for the next read.
TEST(Reader, ConsoleInputIsTheTypedLine)
{
    cp_setconsoleline("echo a,b\tc");
    WordList *list = cp_readwords(nullptr);
    EXPECT_EQ(words_of(list), (Words{"echo", "a", "b", "c"}));
    cp_wlfree(list);
    EXPECT_EQ(cp_readwords(nullptr), nullptr);
    cp_setconsoleline("# a comment");
    EXPECT_EQ(cp_readwords(nullptr), nullptr);
    EXPECT_EQ(cp_consoleinput(nullptr), -1);
}

namespace {
std::vector<int> appended;
int dropped = 0;
int held = 0;
void record_event(int event, WordList *) { appended.push_back(event); held++; }
int history_length() { return held; }
void drop_last() { dropped++; held--; }
WordList *alias_ll(WordList *line)
{
    if (std::strcmp(line->word, "ll") != 0)
        return line;
    WordList *expanded = make_list({"listing", "logical"});
    WordList *args = line->next;
    line->next = nullptr;
    if (args)
        args->previous = nullptr;
    cp_wlfree(line);
    return cp_wlappend(expanded, args);
}
}  // namespace

TEST(Reader, ParseLineRunsHistoryAndAliasSteps)
{
    FrontEndSeams saved = cp_seams;
    cp_seams.historyAppend = record_event;
    cp_seams.historyLength = history_length;
    cp_seams.historyDropLast = drop_last;
    cp_seams.aliasExpand = alias_ll;
    appended.clear();
    dropped = held = 0;

    WordList *list = cp_parseline("ll x");
    EXPECT_EQ(words_of(list), (Words{"listing", "logical", "x"}));
    EXPECT_EQ(appended, (std::vector<int>{cp_event - 1}));
    EXPECT_EQ(dropped, 1);  // a text stays in the history only while its aliases expand
    cp_wlfree(list);

    list = cp_parseline("");  // an empty line is not recorded
    EXPECT_EQ(words_of(list), (Words{"<none>"}));
    EXPECT_EQ(appended.size(), 1u);
    EXPECT_EQ(dropped, 1);  // nor is anything dropped for it
    cp_wlfree(list);

    // a typed line stays: it is a new event, and the event number counts it
    int event = cp_event;
    cp_setconsoleline("ll y");
    list = cp_parseline(nullptr);
    EXPECT_EQ(words_of(list), (Words{"listing", "logical", "y"}));
    EXPECT_EQ(cp_event, event + 1);
    EXPECT_EQ(appended, (std::vector<int>{event - 1, event}));
    EXPECT_EQ(dropped, 1);
    cp_wlfree(list);
    cp_seams = saved;
}

TEST_F(StreamCapture, SimulatorErrorText)
{
    FrontEndSeams saved = cp_seams;
    cp_seams.errorText = [](ErrorCode code) -> char * {
        return code == E_NOMEM ? dup_string("Out of Memory") : nullptr;
    };
    ft_simerror(E_NOMEM, "newTask");
    EXPECT_EQ(take_errors(), "newTask: Out of Memory\n");
    cp_seams = saved;
}
