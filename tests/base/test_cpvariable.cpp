// Variables: set, unset, shift and listing, lists with ranges, "$" substitution, the type
// conversions of cp_getvar and the special names.
#include "fetest.h"

#include <cstring>

#include "base/cpseams.h"
#include "base/cpvariable.h"
#include "base/ftnumber.h"

using Words = std::vector<std::string>;

namespace {

Variable *options = nullptr;  // the option list of the pretend current circuit
bool circuitLoaded = false;
std::string selectedPlot;

// Hands out the address of the list head, not the head itself, so the code under test can link in
// the first option and unlink the last one. A null result means no circuit; a loaded circuit
// without options gives a valid pointer to a null head.
Variable **circuit_options() { return circuitLoaded ? &options : nullptr; }

// The simulator knows "temp" and "reltol" as options.
int sim_option(const char *name, int, const void *)
{
    // The other two arguments are ignored, so the answer depends on the name alone, whatever value
    // is being set.
    return std::strcmp(name, "temp") == 0 || std::strcmp(name, "reltol") == 0;
}

class Variables : public StreamCapture {
protected:
    void SetUp() override
    {
        StreamCapture::SetUp();
        // The whole struct is copied before the first override. Tests may therefore install
        // further hooks, such as readonlyVar or listReadonly, and the one assignment in TearDown
        // takes them all back.
        savedSeams = cp_seams;
        cp_seams.circuitOptions = circuit_options;
        cp_seams.simOption = sim_option;
        // The lambda captures nothing and cannot reach the fixture, so it records the name in a
        // variable at namespace scope.
        cp_seams.plotSelect = [](const char *name) {
            selectedPlot = name;
            return 1;
        };
        cp_seams.plotTypeName = []() -> const char * { return "tran1"; };
        circuitLoaded = false;
        selectedPlot.clear();
    }
    void TearDown() override
    {
        // The heads are cleared after the lists are freed because both are globals: the next test
        // would otherwise walk freed nodes.
        cp_freevars(cp_variables);
        cp_variables = nullptr;
        cp_freevars(options);
        options = nullptr;
        cp_seams = savedSeams;
        // Fixed values for the globals that "set" changes as a side effect. A test that changes
        // another one has to restore it itself, as SpecialNames does with cp_maxhistlength.
        cp_noglob = 1;
        ft_numdigits = 6;
        ft_rawfileprec = -1;
        g_degree_units = 0;
        ft_debug = DebugClasses{};
        StreamCapture::TearDown();
    }
    // Runs "set" with the words of a command line after the command word.
    void set(const char *args)
    {
        WordList *words = cp_readwords(args);
        // An empty line can give a node without a word, so both that and a missing list are passed
        // on as null. The list stays with this helper, which frees it after the command.
        com_set(words && words->word ? words : nullptr);
        cp_wlfree(words);
    }
    void unset(const char *args)
    {
        // Unlike set, this does not filter out a node without a word, so args must name something.
        WordList *words = cp_readwords(args);
        com_unset(words);
        cp_wlfree(words);
    }
    // The words of one line after variable substitution; {"<failed>"} when it fails.
    Words subst(const char *line)
    {
        // The lexer's list is handed over to cp_varsubst: only the result is freed here, and on
        // failure nothing is.
        WordList *words = cp_varsubst(cp_readwords(line));
        if (!words)
            return {"<failed>"};
        Words out = words_of(words);
        cp_wlfree(words);
        return out;
    }
    // Looks in cp_variables alone. A null result therefore also shows that a name was refused, or
    // was handled as a circuit option or plot setting. The pointer belongs to the list, so it must
    // not be used after the variable is removed.
    const Variable *find(const char *name)
    {
        for (const Variable *v = cp_variables; v; v = v->next)
            if (std::strcmp(v->name, name) == 0)
                return v;
        return nullptr;
    }

    FrontEndSeams savedSeams{};
};

}  // namespace

TEST_F(Variables, SetStoresRealsStringsAndLists)
{
    set("x = 3");
    const Variable *x = find("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->type, VAR_REAL);
    EXPECT_EQ(x->value.real, 3.0);
    int n = 0;
    EXPECT_EQ(cp_getvar("x", VAR_NUMBER, &n, sizeof n), 1);
    EXPECT_EQ(n, 3);

    set("s = hello k = 10k f = 2ndfile.cir");
    EXPECT_EQ(find("s")->type, VAR_STRING);
    // The suffix k scales by 1000, so "10k" is stored as the real 10000.
    EXPECT_EQ(find("k")->value.real, 10000.0);
    EXPECT_STREQ(find("f")->value.string, "2ndfile.cir");  // a number must be the whole word

    set("l = ( a 1.5 ( b ) c )");
    const Variable *l = find("l");
    // Fatal on failure, because the loop below reads value.list, which has meaning only for a
    // list.
    ASSERT_EQ(l->type, VAR_LIST);
    Words elements;
    for (const Variable *e = l->value.list; e; e = e->next)
        elements.push_back(e->type == VAR_REAL ? "real" : e->value.string);
    // Only the outer parentheses delimit the list. The inner pair is kept as two plain string
    // elements, giving six elements and no nested list.
    EXPECT_EQ(elements, (Words{"a", "real", "(", "b", ")", "c"}));

    set("a=1 a=2");  // the assignments run last first
    // "a=2" is stored first and "a=1" then replaces it, so the leftmost assignment wins.
    EXPECT_EQ(find("a")->value.real, 1.0);
    set("flag");
    EXPECT_EQ(find("flag")->type, VAR_BOOL);
    EXPECT_EQ(take_errors(), "");
}

TEST_F(Variables, SetFormsAndTheirErrors)
{
    struct Case {
        std::vector<std::string> words;
        const char *name;  // set afterwards, or none
        const char *errors;
    };
    const Case cases[] = {
        {{"x", "=5"}, "x", ""},
        {{"y=7"}, "y", ""},
        {{"z=", "8"}, "z", ""},
        {{"w="}, nullptr, "Error:  w equals what?.\n"},
        {{"v", "="}, nullptr, "Error: bad set form.\n"},
        {{"u", "=", "(", "a", "b"}, nullptr, "Error: bad set form.\n"},
        {{"\"q\"", "=", "1"}, "q", ""},
    };
    for (const Case &c : cases) {
        // The words are built by hand because the lexer would split "=5" into "=" and "5"; forms
        // with the sign glued to a word reach com_set only this way.
        WordList *words = make_list(c.words);
        com_set(words);
        cp_wlfree(words);
        EXPECT_EQ(take_errors(), c.errors) << c.words[0];
        if (c.name) {
            EXPECT_NE(find(c.name), nullptr) << c.name;
        }
    }
    EXPECT_EQ(find("w"), nullptr);
    EXPECT_EQ(find("u"), nullptr);
    set("p = expand(v(1)) e = expand()");
    // The plot type name and a dot go in front of the argument: "tran1" and "v(1)" give
    // "tran1.v(1)". With an empty argument the dot is left out too.
    EXPECT_STREQ(find("p")->value.string, "tran1.v(1)");
    EXPECT_STREQ(find("e")->value.string, "tran1");
}

TEST_F(Variables, Substitution)
{
    set("s = hello l = ( a b c ) y = 5 argv = ( one two three ) b");
    struct Case {
        const char *line;
        Words words;
    };
    // Indexes count from 1. With l = ( a b c ), [2-] runs to the end, [-2] starts at the first
    // element, [3-1] reverses, and [5] fails the whole line. A number as the name picks from argv,
    // so $2-3 gives "two" and "three". Text around a list sticks to its first and last words, as
    // in "<a" and "c>".
    const Case cases[] = {
        {"echo $s", {"echo", "hello"}},
        {"echo $#s $#l $#b", {"echo", "1", "3", "0"}},
        {"echo $l", {"echo", "a", "b", "c"}},
        {"echo $l[2]", {"echo", "b"}},
        {"echo $l[2-]", {"echo", "b", "c"}},
        {"echo $l[3-1]", {"echo", "c", "b", "a"}},
        {"echo $l[-2]", {"echo", "a", "b"}},
        {"echo $l[5]", {"<failed>"}},
        {"echo $?s $?nothing", {"echo", "1", "0"}},
        {"echo x$y/z", {"echo", "x5/z"}},
        {"echo pre$l. x", {"echo", "pre", "x"}},  // the name is "l."; a prefix stays
        {"echo <$l>", {"echo", "<a", "b", "c>"}},
        {"echo $y$y", {"<failed>"}},    // "$" belongs to names: y$y
        {"echo $1 $2-3", {"echo", "one", "two", "three"}},
        {"echo a$", {"echo", "a$"}},
        {"echo $b", {"echo", "true"}},
        {"echo '$s'", {"echo", quoted("$s")}},
        {"echo $$", {"echo", "Process ID not available\n"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(subst(c.line), c.words) << c.line;
    // Drops whatever the failing cases printed, so the exact comparisons below see only their own
    // messages.
    take_errors();

    EXPECT_EQ(subst("echo $nothing"), (Words{"<failed>"}));
    EXPECT_EQ(take_errors(), "Error: nothing: no such variable.\n");
    EXPECT_EQ(subst("echo $<"), (Words{"echo", ""}));
    EXPECT_EQ(take_errors(), "Conole input not supported\n");
    // Counting an unknown name is an error, while $#b above gives 0 for a boolean that exists.
    EXPECT_EQ(subst("echo $#nothing"), (Words{"<failed>"}));
    EXPECT_EQ(take_errors(), "Error: nothing: no such variable.\n");

    // the process environment answers last
    Words path = subst("echo $PATH");
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[1], std::getenv("PATH"));
}

TEST_F(Variables, ReadOnlyVariablesAnswerReferences)
{
    // Each call builds a fresh variable and keeps no pointer to it, so the three references in the
    // line below do not share one.
    cp_seams.readonlyVar = [](const char *name) -> Variable * {
        if (std::strcmp(name, "curplot") != 0)
            return nullptr;
        Variable *v = static_cast<Variable *>(vtmem_malloc(sizeof(Variable)));
        v->name = dup_string(name);
        v->type = VAR_STRING;
        v->value.string = dup_string("ac1");
        return v;
    };
    EXPECT_EQ(subst("echo $curplot $?curplot $#curplot"), (Words{"echo", "ac1", "1", "1"}));
}

TEST_F(Variables, GetvarConversions)
{
    double r = -3.7;
    int number = 42;
    // The value argument is a pointer to what the type names: a double for VAR_REAL, an int for
    // VAR_NUMBER, the characters themselves for VAR_STRING.
    cp_vset("r", VAR_REAL, &r);
    cp_vset("n", VAR_NUMBER, &number);
    cp_vset("s", VAR_STRING, "\"hello world\"");
    cp_vset("q", VAR_STRING, quoted("ab").c_str());
    double big = 1e20;
    cp_vset("big", VAR_REAL, &big);

    int i = 7;
    double d = 0;
    char text[64];
    EXPECT_EQ(cp_getvar("r", VAR_NUMBER, &i, sizeof i), 1);
    EXPECT_EQ(i, -3);  // truncated toward zero
    EXPECT_EQ(cp_getvar("big", VAR_NUMBER, &i, sizeof i), 1);
    EXPECT_EQ(i, INT32_MAX);  // out of range: the nearest integer, not undefined
    EXPECT_EQ(cp_getvar("n", VAR_REAL, &d, sizeof d), 1);
    EXPECT_EQ(d, 42.0);
    EXPECT_EQ(cp_getvar("n", VAR_STRING, text, sizeof text), 1);
    EXPECT_STREQ(text, "42");
    EXPECT_EQ(cp_getvar("r", VAR_STRING, text, sizeof text), 1);
    EXPECT_STREQ(text, "-3.700000");
    EXPECT_EQ(cp_getvar("s", VAR_STRING, text, sizeof text), 1);
    EXPECT_STREQ(text, "hello world");
    EXPECT_EQ(cp_getvar("q", VAR_STRING, text, sizeof text), 1);
    EXPECT_STREQ(text, "ab");  // quote bits cleared

    char small[6];
    // Six bytes hold five characters and the closing zero. The call still returns 1, so the return
    // value does not tell a caller that the text was cut.
    EXPECT_EQ(cp_getvar("s", VAR_STRING, small, sizeof small), 1);
    EXPECT_STREQ(small, "hello");  // never past the caller's buffer

    // A marker to tell two kinds of 0 apart. A conversion that is not possible returns 0 and
    // leaves the 7 alone; asking for a missing name as VAR_BOOL returns 0 and also writes 0.
    i = 7;
    EXPECT_EQ(cp_getvar("s", VAR_NUMBER, &i, sizeof i), 0);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(cp_getvar("n", VAR_BOOL, &i, sizeof i), 0);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(cp_getvar("nothing", VAR_BOOL, &i, sizeof i), 0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(cp_getvar("n", VAR_NUMBER, &i, 2), 0);  // a result too small is not written
    Variable *list = nullptr;
    // A single number is not turned into a list of one element.
    EXPECT_EQ(cp_getvar("n", VAR_LIST, &list, sizeof list), 0);

    set("flag l = ( 1 x )");
    EXPECT_EQ(cp_getvar("flag", VAR_BOOL, &i, sizeof i), 1);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(cp_getvar("l", VAR_LIST, &list, sizeof list), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->type, VAR_REAL);
    EXPECT_EQ(list->next->type, VAR_STRING);
    unset("flag");
    EXPECT_EQ(cp_getvar("flag", VAR_BOOL, &i, sizeof i), 0);
    EXPECT_EQ(i, 0);

    int off = 0;
    cp_vset("n", VAR_BOOL, &off);  // a false boolean removes the variable
    EXPECT_EQ(find("n"), nullptr);
    cp_vset("odd", 9, &number);
    EXPECT_EQ(find("odd"), nullptr);
    // This is the first take_errors of the test, so the exact match also shows that the refused
    // cp_getvar calls above printed nothing.
    EXPECT_EQ(take_errors(), "cp_vset: Internal Error: bad variable type 9.\n");
}

TEST_F(Variables, ValueAsWords)
{
    struct Case {
        const char *set;
        const char *name;
        Words words;
    };
    // A string stays one word even with a blank inside, and a list gives one word per element
    // without its parentheses. The scaled 1.5u comes back in exponent form, as 1.5E-06.
    const Case cases[] = {
        {"a", "a", {"true"}},
        {"b = 1.5u", "b", {"1.5E-06"}},
        {"c = \"quoted text\"", "c", {"quoted text"}},
        {"d = ( 2 x 0.25 )", "d", {"2", "x", "0.25"}},
    };
    for (const Case &c : cases) {
        set(c.set);
        WordList *words = cp_varwl(find(c.name));
        EXPECT_EQ(words_of(words), c.words) << c.set;
        cp_wlfree(words);
    }
    int number = -12;
    // "set" stores a numeric word as VAR_REAL, so an integer variable has to be made through
    // cp_vset.
    cp_vset("n", VAR_NUMBER, &number);
    WordList *words = cp_varwl(find("n"));
    EXPECT_EQ(words_of(words), (Words{"-12"}));
    cp_wlfree(words);
}

TEST_F(Variables, AppendLinksChainsInOrder)
{
    auto names = [](const Variable *v) {
        std::string text;
        for (; v; v = v->next)
            text += v->name;
        return text;
    };
    // cp_setparse builds variables without entering them in cp_variables, so the chain belongs to
    // the test, and one cp_freevars at the end releases all three.
    auto parse = [](const char *text) {
        WordList *words = cp_readwords(text);
        Variable *vars = cp_setparse(words);
        cp_wlfree(words);
        return vars;
    };
    Variable *first = parse("a");
    EXPECT_EQ(cp_varappend(nullptr, first), first);
    Variable *all = cp_varappend(first, parse("b"));
    all = cp_varappend(all, parse("c"));  // after the last of two
    EXPECT_EQ(all, first);
    EXPECT_EQ(names(all), "abc");
    EXPECT_EQ(cp_varappend(all, nullptr), all);
    EXPECT_EQ(names(all), "abc");
    cp_freevars(all);
}

TEST_F(Variables, UnsetAndShift)
{
    set("a b c argv = ( x y z ) l = ( 1 2 3 )");
    unset("a");
    EXPECT_EQ(find("a"), nullptr);
    EXPECT_NE(find("b"), nullptr);

    // Without arguments argv loses one element: x y z becomes y z.
    com_shift(nullptr);
    EXPECT_EQ(subst("echo $argv"), (Words{"echo", "y", "z"}));
    WordList *args = make_list({"l", "5"});
    // Asking for 5 of 3 elements is refused as a whole, and the list keeps its length instead of
    // being emptied.
    com_shift(args);
    EXPECT_EQ(take_errors(), "Error: variable l not long enough\n");
    EXPECT_EQ(subst("echo $#l"), (Words{"echo", "3"}));
    cp_wlfree(args);
    args = make_list({"l", "2"});
    com_shift(args);
    EXPECT_EQ(subst("echo $l"), (Words{"echo", "3"}));
    cp_wlfree(args);
    args = make_list({"b"});
    com_shift(args);
    cp_wlfree(args);
    args = make_list({"nothing"});
    com_shift(args);
    cp_wlfree(args);
    EXPECT_EQ(take_errors(), "Error: b not of type list\nError: nothing: no such variable\n");

    unset("*");
    EXPECT_EQ(cp_variables, nullptr);
}

TEST_F(Variables, ListingSortsAndMarks)
{
    // Needed so that "temp" goes into the circuit's options and is listed with "+". Read-only
    // names get "*", ordinary ones a blank, and all three sources are sorted together by name.
    circuitLoaded = true;
    cp_seams.listReadonly = []() -> Variable * {
        Variable *v = static_cast<Variable *>(vtmem_malloc(sizeof(Variable)));
        v->name = dup_string("curplot");
        v->type = VAR_STRING;
        v->value.string = dup_string("tran1");
        return v;
    };
    set("zeta = 2 flag l = ( a b ) s = 'x y'");
    set("temp = 50");  // an option of the loaded circuit
    int n = 1;
    // Replaces the 50 set just before; the listing shows one "temp" line with the new value, not
    // two.
    cp_vset("temp", VAR_NUMBER, &n);
    cp_listvars();
    EXPECT_EQ(take_output(),
              "* curplot\ttran1\n"
              "  flag\n"
              "  l\t( a b )\n"
              "  s\tx y\n"
              "+ temp\t1\n"
              "  zeta\t2\n");
}

TEST_F(Variables, SpecialNames)
{
    // read-only, handled and option answers of cp_usrset
    set("plots = x");
    EXPECT_EQ(take_errors(), "Error: plots is a read-only variable.\n");
    EXPECT_EQ(find("plots"), nullptr);
    set("curplot = ac1");
    EXPECT_EQ(selectedPlot, "ac1");
    EXPECT_EQ(find("curplot"), nullptr);
    set("temp = 50");  // no circuit: not stored
    EXPECT_EQ(find("temp"), nullptr);
    EXPECT_EQ(options, nullptr);
    circuitLoaded = true;
    set("temp = 50");
    ASSERT_NE(options, nullptr);
    EXPECT_STREQ(options->name, "temp");
    EXPECT_EQ(find("temp"), nullptr);
    unset("temp");
    // Removing the last option must clear the head through the address that circuit_options
    // returned.
    EXPECT_EQ(options, nullptr);
    EXPECT_EQ(take_errors(), "");

    // a refused setting leaves an existing variable as it was
    set("mine = 1");
    // Installed only after "mine = 1" has been stored; with the hook in place earlier, that first
    // setting would have been refused as well.
    cp_seams.plotHasVar = [](const char *name) -> int { return std::strcmp(name, "mine") == 0; };
    set("mine = 2");
    EXPECT_EQ(find("mine")->value.real, 1.0);
    EXPECT_EQ(take_errors(), "Error: mine is a read-only variable.\n");
    unset("mine");
    EXPECT_EQ(take_errors(), "Error: mine is read-only.\n");
    cp_seams.plotHasVar = nullptr;

    // switches
    unset("noglob");
    EXPECT_EQ(cp_noglob, 0);
    set("noglob");
    EXPECT_EQ(cp_noglob, 1);
    set("history = 20.9");
    EXPECT_EQ(cp_maxhistlength, 20);
    // TearDown does not reset this one, so it is put back here.
    cp_maxhistlength = 1000;
    set("units = degrees");
    EXPECT_EQ(g_degree_units, 1);
    unset("units");
    EXPECT_EQ(g_degree_units, 0);

    // digits: unset keeps a set value, and a never-set one stays at the default
    unset("rawfileprec");
    EXPECT_EQ(ft_rawfileprec, -1);
    set("numdgt = 3");
    EXPECT_EQ(ft_numdigits, 3);
    // numdgt counts digits after the point: 1234.56 is 1.23456e+03, which rounds to 1.235e+03.
    EXPECT_STREQ(ft_fmtnumber(1234.56), "1.235e+03");
    unset("numdgt");
    EXPECT_EQ(ft_numdigits, 3);
    set("numdgt = abc");
    EXPECT_EQ(take_errors(), "Excuse me??\n");

    set("debug");
    EXPECT_EQ(take_errors(), "Warning: Voltrax4 compiled without debug messages\n");
    EXPECT_EQ(ft_debug.eval, 1);
    EXPECT_EQ(ft_debug.async, 0);
    // Cleared so that the flags checked next can come only from the list form, not from the plain
    // "set debug" above.
    ft_debug = DebugClasses{};
    set("debug = ( eval graf nosuch )");
    EXPECT_EQ(ft_debug.eval, 1);
    EXPECT_EQ(ft_debug.graf, 1);
    EXPECT_EQ(ft_debug.parser, 0);
    // An unknown class is reported, but the valid names in the same list still take effect.
    EXPECT_EQ(take_errors(), "Warning: no such debug class nosuch\n"
                             "Warning: Voltrax4 compiled without debug messages\n");
}
