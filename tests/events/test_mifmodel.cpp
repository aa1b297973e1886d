// A code-model type as a library supplies it (registered by the test): parameter defaults and
// values, array parameters sized by a connection, string ownership, conductance outputs and the
// calls of automatic partials.
#include "tests/frontend/cptest.h"
#include "tests/events/mifdeck.h"

#include <cstring>

#include "events/mifdefs.h"
#include "kernel/cktdefs.h"
#include "kernel/mifinfo.h"

namespace {

// Default of the label parameter. Being a named array, it lets a test compare addresses and so
// tell the library's own text from a copy owned by the model.
const char library_text[] = "library text";

// out = gain x (first input); the model asks for its partials to be found numerically.
int model_calls = 0;
// Counts itself before the early return, so model_calls includes the calls that leave no output.
// Only port 0 of the input connection enters the product; further ports are accepted but have no
// influence on the output.
void scale_model(CodeModelCall *call)
{
    model_calls++;
    double gain = call->param[0]->element[0].rvalue;
    CodeModelPort *out = call->conn[1]->port[0];
    if (call->analysisKind == 1)
        return;
    out->output.rvalue = gain * call->conn[0]->port[0]->input.rvalue;
    call->info->autoPartialCall = 1;
}

// Types and names are matched by index, so an entry added to one list needs its partner in the
// other.
const int32_t in_types[] = {MIF_VOLTAGE, MIF_DIFF_VOLTAGE};
const char *const in_names[] = {"v", "vd"};
const int32_t out_types[] = {MIF_VOLTAGE, MIF_CONDUCTANCE, MIF_CURRENT};
const char *const out_names[] = {"v", "g", "i"};
// The 2 and the 3 ahead of the lists count their entries. A card may use only the listed port
// types, so %g works on the output and %q is refused; the input's 4 is the limit that five ports
// exceed.
const CodeModelConnInfo connections[] = {
    {"in", "input", MIF_IN, MIF_VOLTAGE, "v", 2, in_types, in_names, 1, 1, 1, 1, 4, 0},
    {"out", "output", MIF_OUT, MIF_VOLTAGE, "v", 3, out_types, out_names, 0, 0, 0, 0, 0, 0},
};

// Starts from an all-zero record, so a parameter has no default and no size from a connection
// until with_default or sized is wrapped around it. Both take the record by value and return the
// changed copy, so they can be nested.
CodeModelParamInfo param(const char *name, int type, bool array)
{
    CodeModelParamInfo info{};
    info.name = name;
    info.description = name;
    info.dataType = type;
    info.isArray = array;
    return info;
}
CodeModelParamInfo with_default(CodeModelParamInfo info, double real, const char *text)
{
    info.hasDefault = 1;
    info.defaultValue.rvalue = real;
    info.defaultValue.svalue = text;
    return info;
}
CodeModelParamInfo sized(CodeModelParamInfo info)
{
    info.sizedByConnection = 1;
    info.connection = 0;
    return info;
}
// The position here is the parameter's id: scale_model reads param[0] as the gain, the tests use
// id 2 for label, and the second column of model_rows repeats the index. Reordering means changing
// all of these.
const CodeModelParamInfo params[] = {
    with_default(param("gain", MIF_REAL, false), 3.0, nullptr),
    sized(with_default(param("tab", MIF_REAL, true), 1.5, nullptr)),
    with_default(param("label", MIF_STRING, false), 0.0, library_text),
    param("names", MIF_STRING, true),
};
const ParmRow model_rows[] = {
    {"gain", 0, 0x3004, "gain"},
    {"tab", 1, 0xb004, "tab"},
    {"label", 2, 0x3020, "label"},
    {"names", 3, 0xb020, "names"},
};
// The type holds the addresses of these counts, so they are variables, and each must agree with
// the length of its table.
int model_row_count = 4, conn_count = 2, param_count = 4, instvar_count = 0;
int inst_size = sizeof(CodeModelInstance), model_size = sizeof(CodeModelModel);

DeviceType scale_type()
{
    DeviceType t{};
    t.name = "scale";
    t.description = "scaled input";
    t.modelParmCount = &model_row_count;
    t.modelParms = model_rows;
    t.cmModelFunction = (void *)scale_model;
    t.cmConnectionCount = &conn_count;
    t.cmConnections = (void *)connections;
    t.cmParmCount = &param_count;
    t.cmParms = (void *)params;
    t.cmInstVarCount = &instvar_count;
    mif_fill_slots(t);
    t.instanceSize = &inst_size;
    t.modelSize = &model_size;
    return t;
}
// DEVices keeps a pointer to this object and outlives a single test, so it has to be static rather
// than local to the fixture.
DeviceType SCALEinfo = scale_type();

class LibraryType : public FrontEnd {
protected:
    void SetUp() override
    {
        FrontEnd::SetUp();
        // SetUp runs before each test while DEVices is global; without the flag every test would
        // append the same type again.
        static bool registered = false;
        if (!registered) {
            DEVices[DEVcount++] = &SCALEinfo;
            ft_sim->numDevices = DEVcount;
            registered = true;
        }
    }
    std::string values(const char *name)
    {
        // Discards what earlier commands printed, so the returned text is that of the echo alone,
        // newline included.
        take_output();
        cp_evloop((std::string("echo $&") + name).c_str());
        return take_output();
    }
    CodeModelModel *model(const char *name)
    {
        for (Model *m = ft_curckt->ckt->modelLists[ckt_type_index("scale")]; m; m = m->next)
            if (std::strcmp((const char *)m->name, name) == 0)
                return (CodeModelModel *)m;
        return nullptr;
    }
};

TEST_F(LibraryType, DefaultsValuesAndStrings)
{
    load("t\nv1 1 0 dc 1\nv2 2 0 dc 2\nr5 5 0 1k\nr6 6 0 1k\nr7 7 0 1k\n"
         "a1 [1 2 1 2] 5 m1\na2 [2 1] 6 m1\na3 [1] %g 7 m2\n"
         ".model m1 scale gain=2 label=\"my text\" names=[a \"b c\"]\n.model m2 scale\n.end\n");
    run({"op"});
    EXPECT_EQ(values("v(5)"), "2\n");      // 2 x v(1)
    EXPECT_EQ(values("v(6)"), "4\n");      // 2 x v(2)
    // The %g port delivers a current, not a voltage: 3 A through the 1k of r7 put the node at
    // -3000 V.
    EXPECT_EQ(values("v(7)"), "-3000\n");  // the default gain 3: 3 A drawn out of node 7

    CodeModelModel *m1 = model("m1");
    ASSERT_NE(m1, nullptr);
    ASSERT_EQ(m1->paramCount, 4);
    EXPECT_EQ(m1->param[0]->isDefault, 0);
    // the largest connection of the model's instances sizes the defaulted array
    EXPECT_EQ(m1->param[1]->isDefault, 1);
    ASSERT_EQ(m1->param[1]->size, 4);
    EXPECT_EQ(m1->param[1]->element[3].rvalue, 1.5);
    EXPECT_STREQ(m1->param[2]->element[0].svalue, "my text");
    ASSERT_EQ(m1->param[3]->size, 2);
    EXPECT_STREQ(m1->param[3]->element[1].svalue, "b c");

    CodeModelModel *m2 = model("m2");
    EXPECT_EQ(m2->param[2]->element[0].svalue, library_text);  // the library's own text
    // a3, the only instance of m2, has one input port. names has neither a value nor a default and
    // ends up as an empty array.
    EXPECT_EQ(m2->param[1]->size, 1);
    EXPECT_EQ(m2->param[3]->size, 0);

    ParmValue value = {};
    ASSERT_EQ(MIFmAsk(ft_curckt->ckt, &m1->head, 2, &value), OK);
    EXPECT_STREQ(value.sValue, "my text");
    // The answer is a copy belonging to the caller, so freeing it below leaves the model's string
    // intact.
    EXPECT_NE(value.sValue, m1->param[2]->element[0].svalue);
    vtmem_free(&value.sValue);

    // a string set again replaces the owned copy
    value.sValue = (char *)"again";
    ASSERT_EQ(MIFmParam(2, &value, &m2->head), OK);
    EXPECT_STREQ(m2->param[2]->element[0].svalue, "again");
    EXPECT_NE(m2->param[2]->element[0].svalue, value.sValue);
    // the circuit's deletion frees each owned string once (the sanitizer build checks it)
}

TEST_F(LibraryType, AutomaticPartialCalls)
{
    load("t\nv1 1 0 dc 1\nr5 5 0 1k\na1 [1 1] 5 m1\n.model m1 scale gain=2\n.end\n");
    run({"op"});
    // The operating point has already called the model; from here only the single load below is
    // counted.
    model_calls = 0;
    SimCircuit *ckt = ft_curckt->ckt;
    ckt->mode = MODE_DCOP | MODE_INITFLOAT;
    MIFload(ckt->modelLists[ckt_type_index("scale")], ckt);
    EXPECT_EQ(model_calls, 1 + 2 + 1);  // the call, one per input port, the final call
    CodeModelPort *out = ((CodeModelInstance *)model("m1")->head.instances)->conn[1]->port[0];
    // Port 0 contributes the gain of 2 and port 1, which the model never reads, contributes 0. The
    // tolerance allows for the rounding of a difference quotient.
    EXPECT_NEAR(out->partial[0][0], 2.0, 1e-6);
    EXPECT_NEAR(out->partial[0][1], 0.0, 1e-6);
    EXPECT_DOUBLE_EQ(out->output.rvalue, 2.0);
}

TEST_F(LibraryType, SizesAgainstConnections)
{
    struct Case {
        const char *cards;
        const char *message;
    };
    // In order: three tab values against two ports, five ports against a limit of four, and a port
    // type that the input does not list.
    const Case cases[] = {
        {"a1 [1 1] 5 m1\n.model m1 scale tab=[1 2 3]\n", "Array parameter size on model does not match connection size"},
        {"a1 [1 1 1 1 1] 5 m1\n.model m1 scale\n", "Too many ports in connection"},
        {"a1 [1] %q 5 m1\n.model m1 scale\n", "Port type is invalid"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mif_card_error(std::string("t\nv1 1 0 dc 1\nr5 5 0 1k\n") + c.cards + ".end\n", "a1"), c.message)
            << c.cards;
}

}  // namespace
