// User-defined functions: definition, use in expressions, nesting, listing and removal.
#include "cptest.h"

#include "frontend/ftcmds.h"

namespace {

class UserFunctions : public FrontEnd {
protected:
    void TearDown() override
    {
        cp_evloop("functionundef *");
        FrontEnd::TearDown();
    }
    std::string value_of(const char *expression)
    {
        take_output();
        cp_evloop((std::string("echo $&") + expression).c_str());
        return take_output();
    }
    std::string listing(const char *line = "function")
    {
        take_output();
        cp_evloop(line);
        return take_output();
    }
};

TEST_F(UserFunctions, DefinedFunctionsEvaluate)
{
    run({"function f(x) x*2", "let y = f(3)"});
    EXPECT_EQ(value_of("y"), "6\n");
    run({"function sq(x) x*x", "let z = sq(3) + sq(sq(2))"});
    EXPECT_EQ(value_of("z"), "25\n");  // 9 + 16
    run({"function g(a,b) f(a)-b", "let w = g(5, 1)"});
    EXPECT_EQ(value_of("w"), "9\n");
    // the head may be split over words, and the body may follow the ")" in the same word
    run({"function h ( p , q )p/q", "let u = h(9, 3)"});
    EXPECT_EQ(value_of("u"), "3\n");
    EXPECT_EQ(take_errors(), "");
}

// g() is a call without arguments: of a zero-argument user function, or a refusal.
TEST_F(UserFunctions, ZeroArgumentFunctions)
{
    run({"function g() 7", "let y = g() + 1"});
    EXPECT_EQ(value_of("y"), "8\n");
    take_output();
    cp_evloop("print g()");
    EXPECT_EQ(take_output(), "g() = 7.000000e+00\n");
    EXPECT_EQ(take_errors(), "");
    struct Case {
        const char *line;
        const char *errors;
    };
    const Case cases[] = {
        {"let bad = mag()", "Error: no function as mag with that arity.\n"},
        {"let bad = nosuch()", "Error: no function as nosuch with that arity.\n"},
        {"let bad = f()", "Warning: the user-defined function f has 1 args\n"
                          "Error: no function as f with that arity.\n"},
        {"let bad = ()", "Syntax error.\n"},
        // an unfinished head defines nothing, with a message
        {"function bar(x", "Error: missing ) in function bar(x.\n"},
    };
    run({"function f(x) x"});
    for (const Case &c : cases) {
        cp_evloop(c.line);
        EXPECT_EQ(take_errors(), c.errors) << c.line;
    }
    EXPECT_EQ(listing("function bar"), "");
}

TEST_F(UserFunctions, BodyKeepsVectorValuesOfItsDefinition)
{
    run({"let k = 5", "function addk(x) x+k", "let k = 7", "let r = addk(1)"});
    EXPECT_EQ(value_of("r"), "6\n");
    // the body survives the collection of temporaries between commands
    run({"let r = addk(2)"});
    EXPECT_EQ(value_of("r"), "7\n");
}

TEST_F(UserFunctions, PredefinedNamesAndArity)
{
    cp_evloop("function mag(x) x");
    EXPECT_EQ(take_errors(), "Error: mag is a predefined function.\n");
    EXPECT_EQ(listing(), "");
    cp_evloop("function f(x) x*x");
    cp_evloop("let bad = f(2,3)");
    EXPECT_EQ(take_errors(), "Warning: the user-defined function f has 1 args\n"
                             "Error: no function as f with that arity.\n");
    // another arity is another definition; formals win over vectors of the same name
    cp_evloop("let y = 1000");
    cp_evloop("function f(x,y) x+y");
    run({"let a = f(2,3)", "let b = f(4)"});
    EXPECT_EQ(value_of("a"), "5\n");
    EXPECT_EQ(value_of("b"), "16\n");
}

TEST_F(UserFunctions, ListingReplacingAndRemoving)
{
    run({"function foo(x) x+100", "function f(x) x*2", "function db20(x) 20*log10(mag(x))"});
    EXPECT_EQ(listing("function db20"), "db20 (x) = (20)*(log10 (mag (x)))\n");
    // defining f(x) again replaces f only, never foo
    cp_evloop("function f(x) -x");
    EXPECT_EQ(listing("function f"), "f (x) = -(x)\n");
    EXPECT_EQ(listing("function foo"), "foo (x) = (x)+(100)\n");
    EXPECT_EQ(listing(), "db20 (x) = (20)*(log10 (mag (x)))\n"
                         "f (x) = -(x)\n"
                         "foo (x) = (x)+(100)\n");
    cp_evloop("functionundef f");
    EXPECT_EQ(listing(), "db20 (x) = (20)*(log10 (mag (x)))\n"
                         "foo (x) = (x)+(100)\n");
    cp_evloop("functionundef *");
    EXPECT_EQ(listing(), "");
    cp_evloop("let gone = foo(1)");
    EXPECT_NE(take_errors(), "");
}

}  // namespace
