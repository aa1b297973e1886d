// The code-model library loader: the places searched and their messages, buffers that are too
// small, names a cml card may not use, duplicate and incomplete records, and the service table.
#include "tests/frontend/cptest.h"
#include "tests/events/digmodels.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "events/cmdllitf.h"
#include "events/evtkernel.h"
#include "events/platform/cmlplat.h"
#include "output/vecdefs.h"

namespace {

const std::string dir = VX_CML_DIR;
const std::string suffix = CML_LIBRARY_SUFFIX;

void set_variable(const char *name, const char *value)
{
#if defined(_WIN32)
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

std::string program_dir()
{
    char path[4096];
    EXPECT_EQ(cmdllitf_ProgramDir(path, sizeof path), 1);
    return path;
}

std::string in(const std::string &folder, const std::string &name) { return folder + CML_SEPARATOR + name; }
std::string missing(const std::string &path) { return "Looking for " + path + "  ...Not Found\n"; }

class Loader : public FrontEnd {
protected:
    void SetUp() override
    {
        FrontEnd::SetUp();
        digmodels::register_types(&ft_sim->numDevices);
        set_variable("_VX_LIB", nullptr);
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        set_variable("_VX_LIB", nullptr);
        stderrText();
        FrontEnd::TearDown();
    }
    std::string stderrText()
    {
        if (!capturing)
            return text;
        capturing = false;
        return text = testing::internal::GetCapturedStderr();
    }
    bool capturing = true;
    std::string text;
};

// The second test library defines "dinv" and "d" again: the types registered first stay.
TEST_F(Loader, SecondDefinitionOfANameIsIgnored)
{
    int before = DEVcount;
    std::string path = in(dir, "duplicate" + suffix);
    EXPECT_EQ(cmdllitf_LoadDll(("duplicate" + suffix).c_str(), in(dir, "deck.cir").c_str()), 1);
    EXPECT_EQ(stderrText(), missing(program_dir() + "duplicate" + suffix) + "Located file: " + path + "\n" +
                                "Code model library " + path +
                                " contains a duplicate definition of \"dinv\" code model. Second definition "
                                "ignored.\n" +
                                "Code model library " + path +
                                " contains a duplicate definition of \"d\" code model. Second definition "
                                "ignored.\n");
    EXPECT_EQ(DEVcount, before);
    EXPECT_EQ(DEVices[ckt_type_index("dinv")], &digmodels::INVinfo);
    EXPECT_EQ(g_evt_udn_count, 1);
}

// A library without the init routine, or one that refuses to initialise, gets the start-up box
// (the console program's error stream) and contributes nothing.
TEST_F(Loader, LibrariesThatCannotServeContributeNothing)
{
    struct Case {
        const char *name;
        const char *message;
    } cases[] = {
        {"noentry", "Unable to get init routine from code model library %s, error = 127"},
        {"refuses", "Code model library %s not loaded -- currently in use by another instance of Voltrax"},
    };
    int before = DEVcount;
    for (const Case &c : cases) {
        take_errors();
        std::string path = in(dir, c.name + suffix);
        EXPECT_EQ(cmdllitf_LoadDll((c.name + suffix).c_str(), in(dir, "deck.cir").c_str()), 1);
        std::string message = c.message;
        message.replace(message.find("%s"), 2, path);
        EXPECT_EQ(take_errors(), message + "\n");
        EXPECT_EQ(DEVcount, before);
    }
    EXPECT_EQ(stderrText().find("duplicate"), std::string::npos);
}

// Program folder, "_VX_LIB", then the deck's folder; "Looking for" only for the places that fail.
TEST_F(Loader, SearchOrderAndMessages)
{
    set_variable("_VX_LIB", "nowhere");
    EXPECT_EQ(cmdllitf_LoadDll(("absent" + suffix).c_str(), in("decks", "deck.cir").c_str()), 0);
    std::string name = "absent" + suffix;
    std::string expected = missing(program_dir() + name) + missing(in("nowhere", name)) + missing(in("decks", name));

    char path[CML_PATH_CAPACITY] = "";
    set_variable("_VX_LIB", dir.c_str());
    name = "digmodels" + suffix;
    EXPECT_EQ(cmdllitf_DllLocate(name.c_str(), "decks", path, sizeof path), 1);
    EXPECT_EQ(path, in(dir, name));
    expected += missing(program_dir() + name) + "Located file: " + in(dir, name) + "\n";
    // data files: the given folder comes first
    EXPECT_EQ(cmdllitf_FileLocate(name.c_str(), dir.c_str(), path, sizeof path), 1);
    expected += "Located file: " + in(dir, name) + "\n";
    EXPECT_EQ(stderrText(), expected);
}

// A place whose path cannot fit the caller's buffer is passed over; nothing is written past it.
TEST_F(Loader, ShortBuffersAreNeverOverrun)
{
    char path[24];
    std::memset(path, '#', sizeof path);
    std::string name = "digmodels" + suffix;
    EXPECT_EQ(cmdllitf_DllLocate(name.c_str(), dir.c_str(), path, 8), 0);
    EXPECT_EQ(cmdllitf_FileLocate(name.c_str(), nullptr, path, 8), 0);
    EXPECT_EQ(std::string(path, sizeof path), std::string(sizeof path, '#'));
    std::string warning = "Warning: Path buffer passed to cmdllitf_DllLocate() not large enough";
    std::string fileWarning = "Warning: Path buffer passed to cmdllitf_FileLocate() not large enough";
    EXPECT_EQ(stderrText(), warning + warning + fileWarning + fileWarning);

    std::string folder = program_dir();
    EXPECT_EQ(cmdllitf_ProgramDir(path, folder.size()), 0);  // no room for the terminator
    EXPECT_EQ(path[0], '\0');
    EXPECT_EQ(std::string(path + 1, sizeof path - 1), std::string(sizeof path - 1, '#'));
    EXPECT_EQ(folder.back(), CML_SEPARATOR);
}

TEST_F(Loader, CmlNamesArePlainFileNames)
{
    struct Case {
        const char *name;
        bool plain;
    } cases[] = {{"digmodels.so", true}, {"UTSAMP16.DLL", true}, {"../digmodels.so", false},
                 {"..", false},          {"sub/lib.so", false},   {"sub\\lib.DLL", false},
                 {"c:lib.DLL", false},   {"/abs.so", false},      {"", false}};
    for (const Case &c : cases)
        EXPECT_EQ(cmdllitf_plain_name(c.name), c.plain) << c.name;
}

// A cml card's refused and missing names are reported and the deck is read on (the deck test
// cmlmissing shows its A cards then finding no model).
TEST_F(Loader, DeckCardReportsMissingAndRefusedLibraries)
{
    load("lib\n* cml absent.so+../digmodels.so\nr1 a 0 1k\n.end\n");
    std::string err = stderrText();
    EXPECT_NE(err.find("Unable to load \"absent.so\" code model library\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Code model library \"../digmodels.so\" refused"), std::string::npos) << err;
    EXPECT_EQ(err.find("Looking for ../digmodels.so"), std::string::npos) << err;
    EXPECT_NE(ft_curckt, nullptr);
}

// The entry is a card's second word "cml" with the names after it, or after an "=" standing
// apart or joined to it (never a library named "="); an entry without a name is warned of.
TEST_F(Loader, CmlEntryForms)
{
    struct Case {
        const char *card;
        const char *message;
    } cases[] = {
        {"* cml absent.so", "Unable to load \"absent.so\" code model library\n"},
        {".options cml=absent.so", "Unable to load \"absent.so\" code model library\n"},
        {".options cml = absent.so", "Unable to load \"absent.so\" code model library\n"},
        {".options cml =absent.so+", "Unable to load \"absent.so\" code model library\n"},
        {"* cml +++", "Warning: cml entry names no code model library: none loaded\n"},
        {".options cml=", "Warning: cml entry names no code model library: none loaded\n"},
        {"* cml", "Warning: cml entry names no code model library: none loaded\n"},
    };
    for (const Case &c : cases) {
        const char *cards[] = {"title", c.card};
        cmdllitf_load_for_deck(cards, 2, "deck.cir");
        std::string err = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << c.card << "\n" << err;
        EXPECT_EQ(err.find("Looking for " + program_dir() + "="), std::string::npos) << c.card;
    }
}

// Records the kernel could not use are left out.
TEST_F(Loader, IncompleteRecordsAreRefused)
{
    DeviceType noFunction = digmodels::type("nofunction", nullptr, digmodels::inverter_conns, &digmodels::two);
    UdnInfo noCompare = *g_evt_udn_info[0];
    noCompare.name = "nocompare";
    noCompare.compare = nullptr;
    DeviceType *types[] = {&noFunction, nullptr};
    UdnInfo *nodeTypes[] = {&noCompare, nullptr};
    int devices = DEVcount, nodes = g_evt_udn_count;
    cmdllitf_take_records("lib", types, nodeTypes);
    EXPECT_EQ(DEVcount, devices);
    EXPECT_EQ(g_evt_udn_count, nodes);
    EXPECT_EQ(stderrText(), "Code model library lib: device type 0 is incomplete and is ignored\n"
                            "Code model library lib: node type 0 is incomplete and is ignored\n");
}

// The kernel never frees a node value, so a node type without release loads, and a sweep runs
// through nodes of it: a bridge, an inverter and a bridge back, as on type "d".
TEST_F(Loader, NodeTypeWithoutReleaseLoadsAndRuns)
{
    static UdnInfo noRelease = *g_evt_udn_info[0];
    noRelease.name = "dnr";
    noRelease.release = nullptr;
    static const int32_t types[] = {MIF_USER_DEFINED};
    static const char *const names[] = {"dnr"};
    auto on_dnr = [](CodeModelConnInfo c) {
        if (c.defaultType == MIF_DIGITAL) {
            c.defaultType = MIF_USER_DEFINED;
            c.defaultTypeName = "dnr";
            c.allowedTypes = types;
            c.allowedTypeNames = names;
        }
        return c;
    };
    static const CodeModelConnInfo adc[] = {on_dnr(digmodels::adc_conns[0]), on_dnr(digmodels::adc_conns[1])};
    static const CodeModelConnInfo inv[] = {on_dnr(digmodels::inverter_conns[0]),
                                            on_dnr(digmodels::inverter_conns[1])};
    static const CodeModelConnInfo dac[] = {on_dnr(digmodels::dac_conns[0]), on_dnr(digmodels::dac_conns[1])};
    static DeviceType adcType = digmodels::type("adcnr", digmodels::adc_bridge, adc, &digmodels::two);
    static DeviceType invType = digmodels::type("invnr", digmodels::inverter, inv, &digmodels::two);
    static DeviceType dacType = digmodels::type(
        "dacnr", [](CodeModelCall *call) { digmodels::dac_bridge(call, false); }, dac, &digmodels::two);
    DeviceType *deviceTypes[] = {&adcType, &invType, &dacType, nullptr};
    UdnInfo *nodeTypes[] = {&noRelease, nullptr};
    int nodes = g_evt_udn_count;
    cmdllitf_take_records("lib", deviceTypes, nodeTypes);
    EXPECT_EQ(stderrText(), "");
    EXPECT_EQ(g_evt_udn_count, nodes + 1);
    EXPECT_EQ(g_evt_udn_info[g_evt_udn_count - 1], &noRelease);
    ft_sim->numDevices = DEVcount;
    load("sweep\nv1 in 0 dc 0\nr1 n1 0 1k\nab in a adc\na1 a b inv\nad b n1 dac\n"
         ".model inv invnr\n.model dac dacnr\n.model adc adcnr\n.dc v1 0 1 0.25\n.end\n");
    run({"run"});
    DataVector *v = vec_get("v(n1)");
    ASSERT_NE(v, nullptr) << take_errors();
    EXPECT_EQ(std::vector<double>(v->realData, v->realData + v->length),
              (std::vector<double>{1.0, 1.0, 1.0, 0.0, 0.0}));
}

// The tables have fixed sizes: exactly 1024 device types and 8 node types fit, one more ends the
// program with status 1. Each case runs in a child process, which keeps the tables of this one.
TEST_F(Loader, FullTablesEndTheProgram)
{
    stderrText();  // a death test catches the child's standard error itself
    DeviceType extra = digmodels::type("extra", digmodels::inverter, digmodels::inverter_conns, &digmodels::two);
    DeviceType *types[] = {&extra, nullptr};
    UdnInfo node = *g_evt_udn_info[0];
    node.name = "extra";
    UdnInfo *nodeTypes[] = {&node, nullptr};
    // the child exits with 7 when the record took the last place, 0 when the call came back
    auto took_last = [&](bool devices, int filled) {
        if (devices) {
            while (DEVcount < filled)
                DEVices[DEVcount++] = &digmodels::INVinfo;
            cmdllitf_take_records("lib", types, nullptr);
            return DEVcount == DEV_MAX_TYPES && DEVices[DEV_MAX_TYPES - 1] == &extra;
        }
        while (g_evt_udn_count < filled)
            g_evt_udn_info[g_evt_udn_count++] = g_evt_udn_info[0];
        cmdllitf_take_records("lib", nullptr, nodeTypes);
        return g_evt_udn_count == EVT_MAX_UDN_TYPES && g_evt_udn_info[EVT_MAX_UDN_TYPES - 1] == &node;
    };
    struct Case {
        bool devices;
        int filled;
        int status;
    } cases[] = {{true, DEV_MAX_TYPES - 1, 7}, {true, DEV_MAX_TYPES, 1},
                 {false, EVT_MAX_UDN_TYPES - 1, 7}, {false, EVT_MAX_UDN_TYPES, 1}};
    for (const Case &c : cases)
        EXPECT_EXIT(std::exit(took_last(c.devices, c.filled) ? 7 : 0), testing::ExitedWithCode(c.status), "")
            << c.devices << " " << c.filled;
}

// The slots a library finds its services at.
TEST_F(Loader, ServiceTableSlots)
{
    CodeModelCoreTable table;
    cmdllitf_core_table(&table);
    EXPECT_EQ(table.slot[0], (void *)&g_mif_info);
    EXPECT_EQ(table.slot[2], (void *)&ckt_set_break);
    EXPECT_EQ(table.slot[3], (void *)&EVTqueue_inst_call);
    EXPECT_EQ(table.slot[8], (void *)&vtmem_free);
    EXPECT_EQ(table.slot[10], (void *)stderr);
    EXPECT_EQ(table.slot[27], (void *)&StreamPrintf);
    EXPECT_EQ(table.slot[28], (void *)&ErrorStream);
    EXPECT_EQ(table.slot[33], (void *)&cmdllitf_FileLocate);
}

}  // namespace
