// Expression parser: precedence and associativity as tree shapes, the operator rewrites and
// word operators, tree names from the words, function lookup and the parse errors.
#include "output/ftparse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/cpdefs.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "ftexprtest.h"
#include "output/vecdefs.h"

namespace {

// A plot holding v(out), v(1) and the branch current vin#branch, made current; ErrorStream goes
// to a file.
class ParseTest : public ExprTest {
protected:
    void SetUp() override
    {
        ExprTest::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so the failure must be
        // tested here before plots are built on an unfinished setup.
        if (HasFatalFailure())
            return;
        Plot *pl = new_plot("tran1");
        // Names without a plot are looked up in the current plot, which is how the tests can write
        // plain "out" or "v(1)".
        plot_cur = pl;
        add(pl, "time", 3);
        add(pl, "v(out)", 3);
        add(pl, "v(1)", 3);
        add(pl, "vin#branch", 3);
    }
    // Fills the vector with 0, 1, 2 and so on, and sets its plot before vec_new enters it. The
    // length of 3 tells a vector that was found from the empty leaf, length 0, made for an unknown
    // name.
    static void add(Plot *pl, const char *name, int n)
    {
        DataVector *v = vec_alloc(name, SV_VOLTAGE, VF_REAL | VF_PERMANENT, n);
        for (int i = 0; i < n; i++)
            v->realData[i] = i;
        v->plot = pl;
        vec_new(v);
    }
};

// Writes a tree with a bracket pair around every operator, so grouping shows in plain text:
// 2*3^2^2 becomes (2*(3^(2^2))). A leaf gives its vector's name, "?" stands for a missing child
// and "!" for a node that has neither value, function nor operator.
std::string shape(const ParseNode *p)
{
    if (!p)
        return "?";
    if (p->value)
        return p->value->name;
    // The argument is a single tree under left. Several arguments are joined by the comma
    // operator, hence the double brackets in mag((3,4)).
    if (p->function)
        return std::string(p->function->name) + "(" + shape(p->left) + ")";
    if (p->oper && p->oper->arity == 1)
        return std::string("(") + p->oper->text + shape(p->left) + ")";
    if (p->oper)
        return "(" + shape(p->left) + p->oper->text + shape(p->right) + ")";
    return "!";
}

// Returns null when the parse fails; otherwise the caller frees the tree with ft_freetree. The
// word list is freed here, before the tree is used, so a tree must not point into its words.
ParseNode *parse(const char *text, int check = 0)
{
    WordList *w = words_of(text);
    ParseNode *p = ft_parsewords(w, check);
    cp_wlfree(w);
    return p;
}

}  // namespace

TEST_F(ParseTest, PrecedenceAndAssociativity)
{
    struct Case {
        const char *text;
        const char *tree;
    };
    // Unary minus binds tighter than ^, so -2^2 squares -2, while ~ ranks below + but above =.
    // Power and comma group to the right, the others tried here to the left. A subscript is a
    // binary operator whose text is "[", so shape shows no closing bracket. The quoted "a+b" is
    // one leaf: its result (a+b*2) is that name times 2, whereas a sum would show as ((a+b)*2).
    const Case cases[] = {
        {"2*3^2^2", "(2*(3^(2^2)))"},
        {"-2^2", "((-2)^2)"},
        {"-a*b", "((-a)*b)"},
        {"2^-1", "(2^(-1))"},
        {"a-b-c", "((a-b)-c)"},
        {"a - -b", "(a-(-b))"},
        {"a/b*c", "((a/b)*c)"},
        {"a+b%c", "(a+(b%c))"},
        {"a,b+c", "(a,(b+c))"},
        {"a,b,c", "(a,(b,c))"},
        {"a=b,c", "(a=(b,c))"},
        {"a<b<c", "((a<b)<c)"},
        {"a|b&c", "(a|(b&c))"},
        {"a&b=c", "(a&(b=c))"},
        {"~a+b", "(~(a+b))"},
        {"~a=b", "((~a)=b)"},
        {"(a+b)*c", "((a+b)*c)"},
        {"v(out)[2][3]", "((v(v(out))[2)[3)"},
        {"x[1+2]*3", "((x[(1+2))*3)"},
        {"x[[1,2]]", "(x[[(1,2))"},
        {"mag(a+b)", "mag((a+b))"},
        {"MAG(a)", "mag(a)"},
        {"mag(3,4)", "mag((3,4))"},
        {"\"a+b\"*2", "(a+b*2)"},
        {"1.5k+2", "(1500+2)"},
    };
    for (const Case &c : cases) {
        ParseNode *p = parse(c.text);
        ASSERT_NE(p, nullptr) << c.text;
        EXPECT_EQ(shape(p), c.tree) << c.text;
        // A second tree in the chain would mean the text was cut into two expressions.
        EXPECT_EQ(p->next, nullptr) << c.text;
        ft_freetree(p);
    }
    EXPECT_EQ(messages(), "");
}

TEST_F(ParseTest, ComparisonSpellings)
{
    struct Case {
        const char *text;
        const char *tree;
    };
    // Each spelling ends as one operator text, with "!=" and "ne" both becoming "<>". In the
    // longer case gt binds tighter than and, and not may stand directly after and.
    const Case cases[] = {
        {"a > = b", "(a>=b)"}, {"a < = b", "(a<=b)"}, {"a>=b", "(a>=b)"},   {"a <> b", "(a<>b)"},
        {"a<>b", "(a<>b)"},    {"a ! = b", "(a<>b)"}, {"a ne b", "(a<>b)"}, {"a gt b", "(a>b)"},
        {"a lt b", "(a<b)"},   {"a ge b", "(a>=b)"},  {"a le b", "(a<=b)"}, {"a eq b", "(a=b)"},
        {"a gt b and not c", "((a>b)&(~c))"},         {"a or b", "(a|b)"},
        {"gtx+1", "(gtx+1)"},  // a word operator needs a delimiter after it
    };
    for (const Case &c : cases) {
        ParseNode *p = parse(c.text);
        ASSERT_NE(p, nullptr) << c.text;
        EXPECT_EQ(shape(p), c.tree) << c.text;
        ft_freetree(p);
    }
    EXPECT_EQ(messages(), "");
}

TEST_F(ParseTest, NamesLeavesAndFunctions)
{
    // Names found directly or through v(x); a current i(x) is the vector x#branch; unknown
    // names are empty leaves of that name; "@" names keep their brackets.
    ParseNode *p = parse("out+i(vin)+@r1[resistance]+nosuch");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(shape(p), "(((v(out)+vin#branch)+@r1[resistance])+nosuch)");
    // Plus groups to the left, so three steps left from the root reach the first name, out. Its 3
    // values show the real vector was found; nosuch, the root's right child, has none.
    EXPECT_EQ(p->left->left->left->value->length, 3);
    EXPECT_EQ(p->right->value->length, 0);
    ft_freetree(p);

    // The tree's name is the words it was read from.
    p = parse("v(1) + 2");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "v(1) + 2");
    ft_freetree(p);

    // Checked before the failing calls, so that the two messages below can only come from them.
    EXPECT_EQ(messages(), "");
    // The message depends on the argument: the plain value in foo(1) gives the first wording, the
    // expression in foo(1+2) the second.
    EXPECT_EQ(parse("foo(1)"), nullptr);
    EXPECT_EQ(parse("foo(1+2)"), nullptr);
    EXPECT_EQ(messages(), "Error: no such function as foo.\nError: no function as foo with that arity.\n");
}

TEST_F(ParseTest, SeveralExpressions)
{
    WordList *w = words_of("v(1) (2) 3");
    ParseNode *p = ft_parsewords(w, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->next, nullptr);
    ASSERT_NE(p->next->next, nullptr);
    EXPECT_STREQ(p->name, "v(1)");
    EXPECT_STREQ(p->next->name, "(2)");
    EXPECT_STREQ(p->next->next->name, "3");
    // The name keeps the brackets as typed, "(2)", while the tree itself is just the leaf 2.
    EXPECT_EQ(shape(p->next), "2");
    ft_freetree(p);
    // ft_parsewords leaves the words with the caller, so the list is freed apart from the trees.
    cp_wlfree(w);

    // One word holding two expressions has more trees than words.
    EXPECT_EQ(parse("v(1)(2)"), nullptr);
    EXPECT_EQ(messages(), "Error, Syntax error using \"v(1)(2)\".\n");

    // A quoted name right after a value starts the next tree.
    p = parse("2 \"out\"");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->next, nullptr);
    // Quotes only mark where the name ends; lookup still turns out into v(out).
    EXPECT_EQ(shape(p->next), "v(out)");
    ft_freetree(p);
}

TEST_F(ParseTest, SyntaxErrors)
{
    struct Case {
        const char *text;
        const char *message;
    };
    // A blank is allowed inside a comparison only before "=", so "a < > b" fails where "a <> b"
    // parses. Not is refused after a comma though it is accepted after and.
    const Case cases[] = {
        {"1 +", "Syntax error.\n"},
        {"(1", "Syntax error.\n"},
        {"1)", "Syntax error.\n"},
        {"a < > b", "Syntax error.\n"},
        {"a,~b", "Syntax error.\n"},
        {"-", "Syntax error.\n"},
        {"* 2", "Syntax error.\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(parse(c.text), nullptr) << c.text;
        EXPECT_EQ(messages(), c.message) << c.text;
    }
    EXPECT_EQ(ft_parsewords(nullptr, 0), nullptr);
    EXPECT_EQ(messages(), "Warning: NULL arithmetic expression\n");

    // 250 nested brackets are more than the parser's stack holds; it must report that and return
    // null.
    std::string deep(250, '(');
    deep += "1";
    deep += std::string(250, ')');
    EXPECT_EQ(parse(deep.c_str()), nullptr);
    EXPECT_EQ(messages(), "Error: stack overflow\n");
}

TEST_F(ParseTest, CheckedNames)
{
    ParseNode *p = parse("v(1)*out", 1);
    ASSERT_NE(p, nullptr);
    ft_freetree(p);
    // The check reaches names inside function arguments. With check 0 the same name would pass as
    // an empty leaf.
    EXPECT_EQ(parse("mag(nosuch)+1", 1), nullptr);
    EXPECT_EQ(messages(), "Error: nosuch: no such vector.\n");
    p = parse("list", 1);  // "list" is a word the callers handle themselves
    ASSERT_NE(p, nullptr);
    ft_freetree(p);
    EXPECT_EQ(messages(), "");
}

TEST_F(ParseTest, Rewrites)
{
    // A blank goes in only where "]" meets "["; the doubled "]]" stays together. The result is a
    // new string that the caller frees.
    char *s = ft_splitbrackets("v[1][2]][3]");
    EXPECT_STREQ(s, "v[1] [2]] [3]");
    vtmem_free(&s);
    // ft_normops rewrites its argument in place, so it needs a writable array. The inner blank
    // moves to the front, "> =" becoming " >=", and the length stays the same.
    char text[] = "a > =b < = c ! = d<>e";
    ft_normops(text);
    EXPECT_STREQ(text, "a  >=b  <= c  <> d<>e");
    EXPECT_EQ(ft_pow10(0), 1);
    EXPECT_EQ(ft_pow10(3), 1000);
}

namespace {

// Stands in for alias substitution by replacing the word inside its node. The old string is freed
// first because the list owns its words, and the head of the list is unchanged.
WordList *alias_vv(WordList *words)
{
    for (WordList *w = words; w; w = w->next) {
        if (w->word && std::strcmp(w->word, "vv") == 0) {
            vtmem_free(&w->word);
            w->word = dup_string("v(1)*2");
        }
    }
    return words;
}

// Ignores the argument tree, so answer(1+2) gives 42 and not a value worked out from 3. Null means
// the name is not a user function.
ParseNode *udf_answer(const char *name, ParseNode *)
{
    return std::strcmp(name, "answer") == 0 ? mknnode(42) : nullptr;
}

}  // namespace

TEST_F(ParseTest, AliasAndUserFunctionSeams)
{
    ft_parse_seams.valiasSubst = alias_vv;
    ft_parse_seams.udfSubst = udf_answer;
    // The alias's value is parsed; the tree keeps the word the user typed as its name.
    ParseNode *p = parse("vv");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(shape(p), "(v(1)*2)");
    EXPECT_STREQ(p->name, "vv");
    ft_freetree(p);
    p = parse("answer(1+2)");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(shape(p), "42");
    ft_freetree(p);
    // The seams are global, so they go back to their defaults for the tests that follow.
    ft_parse_seams = ParseSeams{};
    EXPECT_EQ(messages(), "");
}
