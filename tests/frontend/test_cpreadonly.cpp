// The read-only variables of the current plot and circuit, and their refusal by set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/cpseams.h"
#include "base/cpvariable.h"
#include "frontend/cpcsh.h"
#include "input/inpckt.h"
#include "output/vecdefs.h"
#include "tests/base/fetest.h"

namespace {

class Readonly : public StreamCapture {
protected:
    void SetUp() override
    {
        StreamCapture::SetUp();
        savedList = plot_list;
        savedCurrent = plot_cur;
        savedCircuit = ft_curckt;
        savedSeams = cp_seams;
        cp_seams.readonlyVar = cp_readonlyvar;
        // Just "own" counts as a variable of the plot, which matches the single record put in
        // second.options below.
        cp_seams.plotHasVar = [](const char *name) { return std::strcmp(name, "own") == 0 ? 1 : 0; };
        first = Plot{};
        second = Plot{};
        // The names are string literals behind a cast, so nothing may write to them or free them.
        first.typeName = const_cast<char *>("tran1");
        second.typeName = const_cast<char *>("ac1");
        second.name = const_cast<char *>("AC Analysis");
        second.title = const_cast<char *>("a title");
        second.date = const_cast<char *>("today");
        own = Variable{};
        own.type = VAR_NUMBER;
        own.name = const_cast<char *>("own");
        own.value.number = 7;
        second.options = &own;
        // The list runs from ac1 to tran1, with the current plot at its head.
        second.next = &first;
        plot_list = &second;
        plot_cur = &second;
        // With no circuit, what the tests find can come from the plot alone.
        ft_curckt = nullptr;
    }
    void TearDown() override
    {
        plot_list = savedList;
        plot_cur = savedCurrent;
        ft_curckt = savedCircuit;
        cp_seams = savedSeams;
        StreamCapture::TearDown();
    }
    static std::string text_of(const char *name)
    {
        // The record belongs to the caller, so its text is copied out before it is freed.
        Variable *var = cp_readonlyvar(name);
        if (!var)
            return "<none>";
        std::string text = var->type == VAR_STRING   ? std::string(var->value.string)
                           : var->type == VAR_NUMBER ? std::to_string(var->value.number)
                                                     : "<other>";
        cp_freevar(var);
        return text;
    }
    Plot first{}, second{};
    Variable own{};
    Plot *savedList = nullptr;
    Plot *savedCurrent = nullptr;
    LoadedCircuit *savedCircuit = nullptr;
    FrontEndSeams savedSeams{};
};

}  // namespace

TEST_F(Readonly, PlotVariables)
{
    struct Case {
        const char *name;
        const char *expected;
    };
    const Case cases[] = {
        {"curplot", "ac1"},        {"curplotname", "AC Analysis"}, {"curplottitle", "a title"},
        {"curplotdate", "today"},  {"own", "7"},                   {"nosuch", "<none>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text_of(c.name), c.expected) << c.name;

    Variable *plots = cp_readonlyvar("plots");
    ASSERT_NE(plots, nullptr);
    ASSERT_EQ(plots->type, VAR_LIST);
    ASSERT_NE(plots->value.list, nullptr);
    EXPECT_STREQ(plots->value.list->value.string, "tran1");  // the plot list reversed
    EXPECT_STREQ(plots->value.list->next->value.string, "ac1");
    cp_freevar(plots);

    Variable *chain = cp_listreadonly(nullptr);
    std::string names;
    for (const Variable *v = chain; v; v = v->next)
        names += std::string(v->name) + " ";
    // The string fixes the order too: the built-in names come first, then the plot's own
    // variables.
    EXPECT_EQ(names, "curplotdate curplotname curplottitle curplot plots own ");
    cp_freevars(chain);

    int value = 1;
    cp_vset("own", VAR_NUMBER, &value);
    cp_vset("plots", VAR_NUMBER, &value);
    EXPECT_EQ(take_errors(),
              "Error: own is a read-only variable.\nError: plots is a read-only variable.\n");

    // The plot list is still filled here; without a current plot there is nothing to report all
    // the same.
    plot_cur = nullptr;
    EXPECT_EQ(cp_readonlyvar("curplot"), nullptr);
    EXPECT_EQ(cp_listreadonly(nullptr), nullptr);
}

TEST_F(Readonly, CircuitOptions)
{
    LoadedCircuit circuit{};
    Variable temp{};
    temp.type = VAR_REAL;
    temp.name = const_cast<char *>("temp");
    temp.value.real = 50;
    circuit.optionVars = &temp;
    ft_curckt = &circuit;
    // With no plot, the value can come from the circuit's options alone.
    plot_cur = nullptr;
    Variable *got = cp_readonlyvar("temp");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->value.real, 50);
    // The result is freed like the others, so it has to be a record apart from temp, which lives
    // on the stack.
    cp_freevar(got);
    Variable *options = nullptr;
    EXPECT_EQ(cp_listreadonly(&options), nullptr);
    // The circuit's options come back through the argument as the circuit's own list, not as part
    // of the returned chain, so they must not be freed.
    EXPECT_EQ(options, &temp);
}
