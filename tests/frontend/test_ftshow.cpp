// Device listings in columns, alter of instance and model parameters, and device-name patterns.
#include "cptest.h"

#include "frontend/ftcmds.h"

namespace {

// The first line is the title. The 4 V source drives the diode through 1k, which fixes the
// operating point checked in DiodeRowsAndModelListing.
const char *diode_deck =
    "clamp\n"
    "v1 1 0 dc 4\n"
    "r1 1 2 1k\n"
    "d1 2 0 dmod\n"
    ".model dmod d is=1e-14 n=2\n"
    ".end\n";

class Show : public FrontEnd {
protected:
    // Drops what loading printed on both streams, so the next take_output or take_errors holds
    // only the text of the command under test.
    void load_quiet(const char *deck)
    {
        load(deck);
        take_output();
        take_errors();
    }
    // Empties the output first, since a preceding "op" may have printed, then lets echo expand the
    // vector. The answer ends in a newline and reflects the last analysis, so "op" must be run
    // after each alter.
    std::string v2()
    {
        take_output();
        cp_evloop("echo $&v(2)");
        return take_output();
    }
};

TEST_F(Show, DefaultListsOnlyFlaggedTypesAndAllListsEveryType)
{
    load_quiet(divider_deck);
    cp_evloop("show r");
    EXPECT_EQ(take_output().find("Vsource"), std::string::npos);
    cp_evloop("show");
    EXPECT_EQ(take_output().find("Resistor"), std::string::npos);  // resistors carry no type flag
    // Words after the colon name the parameters to show. A voltage source has no resistance, so
    // its cell is filled with question marks and the listing goes on.
    cp_evloop("show all : resistance");
    EXPECT_EQ(take_output(),
              " Resistor: Simple linear resistor\n"
              " device    r2        r1       \n"
              " model     R         R        \n"
              " resistance 1e+03     1e+03    \n"
              "\n"
              " Vsource: Independent voltage source\n"
              " device    v1       \n"
              " resistance ?????????\n"
              "\n");
    // A comma starts a new group with its own parameter list. An unknown parameter is not an
    // error; the check of take_errors at the end of the test relies on that.
    cp_evloop("show r1 : nosuch , v1 : nosuch");
    EXPECT_EQ(take_output(),
              " Resistor: Simple linear resistor\n"
              " device    r1       \n"
              " model     R        \n"
              " nosuch     ?????????\n"
              "\n"
              " Vsource: Independent voltage source\n"
              " device    v1       \n"
              " nosuch     ?????????\n"
              "\n");
    cp_evloop("show q1");
    EXPECT_EQ(take_output(), "No matching instances or models\n");
    EXPECT_EQ(take_errors(), "");
}

TEST_F(Show, DiodeRowsAndModelListing)
{
    load_quiet(diode_deck);
    // before any analysis a computed value has no cells of its own, and no default row
    cp_evloop("show d1 : vd");
    // Dashes mark a parameter the device has but cannot give yet, as opposed to the question marks
    // for one it does not know.
    EXPECT_EQ(take_output(), " Diode: Junction Diode model\n device    d1       \n model     dmod     \n"
                             " vd         ---------\n\n");
    cp_evloop("show d1");
    EXPECT_EQ(take_output().find(" vd "), std::string::npos);
    cp_evloop("op");
    take_output();
    // Neither parameter is set in the deck, so the cells show the defaults: area 1 and off 0.
    cp_evloop("show d1 : area off");
    EXPECT_EQ(take_output(),
              " Diode: Junction Diode model\n"
              " device    d1       \n"
              " model     dmod     \n"
              " area       1        \n"
              " off        0        \n"
              "\n");
    // Here "d" picks a device type and the columns are its models, not its instances.
    cp_evloop("showmod d : is n bogus");
    EXPECT_EQ(take_output(),
              " Diode models (Junction Diode model)\n"
              " model     dmod     \n"
              " is         1e-14    \n"
              " n          2        \n"
              " bogus      ?????????\n"
              "\n");
    // the default rows leave out the uninteresting ones
    cp_evloop("show");
    std::string listing = take_output();
    EXPECT_EQ(listing.rfind(" Diode: Junction Diode model\n device    d1       \n model     dmod     \n", 0), 0u)
        << listing;
    // The figures agree with the circuit: 4 V less 1.36 V leaves 2.64 V across 1k, which is 2.64
    // mA.
    EXPECT_NE(listing.find(" vd         1.36     \n id         0.00264  \n"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("sens_dc"), std::string::npos) << listing;
    // Asking for all brings back the rows that the default listing hides, such as sens_dc.
    cp_evloop("show d1 : all");
    EXPECT_NE(take_output().find(" sens_dc    0"), std::string::npos);
}

TEST_F(Show, WidthSetsTheColumnsPerBlock)
{
    std::string deck = "many\nv1 1 0 dc 1\n";
    for (int i = 1; i <= 9; i++)
        deck += "r" + std::to_string(i) + " 1 0 1k\n";
    deck += ".end\n";
    load_quiet(deck.c_str());
    cp_evloop("show r : resistance");
    // Devices come in reverse deck order, r9 first. A resistance row for six of them takes 71
    // characters and a seventh would make it 81, too wide for 80. All nine need 101, which fits
    // the width of 120 set below.
    std::string six = take_output();
    // 80 columns: six devices, then a block of three
    EXPECT_NE(six.find(" device    r9        r8        r7        r6        r5        r4       \n"),
              std::string::npos) << six;
    EXPECT_NE(six.find(" device    r3        r2        r1       \n"), std::string::npos) << six;
    cp_evloop("set width = 120");
    cp_evloop("show r : resistance");
    std::string nine = take_output();
    // The search starts at position 10, past the heading of the first block, so a hit would mean a
    // second block was begun.
    EXPECT_EQ(nine.find("Resistor", 10), std::string::npos) << nine;  // one block
    cp_evloop("unset width");
}

TEST_F(Show, AlterChangesTheCircuit)
{
    load_quiet(divider_deck);
    // Four forms of the command are tried: name, parameter, value; name = value, which sets the
    // resistance; @name[parameter] = expression; and name parameter = value. With r1 at 1k, v(2)
    // is 4*3/(1+3) = 3.
    cp_evloop("alter v1 dc 4");
    cp_evloop("alter r2 = 3k");
    cp_evloop("op");
    EXPECT_EQ(v2(), "3\n");
    // The right side is computed before it is stored: r2 becomes 1k and v(2) is 4*1/(1+1) = 2.
    // Raising r1 to 3k then gives 4*1/(3+1) = 1.
    cp_evloop("alter @r2[resistance] = 2k - 1k");
    cp_evloop("op");
    EXPECT_EQ(v2(), "2\n");
    cp_evloop("alter r1 resistance = 3k");
    cp_evloop("op");
    EXPECT_EQ(v2(), "1\n");
    EXPECT_EQ(take_errors(), "");

    // neither a number, a boolean nor an expression: refused, nothing stored
    cp_evloop("alter r1 resistance nosuchvector");
    EXPECT_NE(take_errors().find("Error: alter: \"nosuchvector\" is not a number, true, false or an expression\n"),
              std::string::npos);
    // r1 still has the 3k from the last good alter, which proves the refused one changed nothing.
    cp_evloop("show r1 : resistance");
    EXPECT_NE(take_output().find(" resistance 3e+03"), std::string::npos);
    cp_evloop("alter r9 = 1");
    EXPECT_EQ(take_errors(), "Error: no such device or model name r9\n");
}

TEST_F(Show, AlterModelTableAndFlags)
{
    load_quiet(diode_deck);
    cp_evloop("alter dmod# is 2e-14");
    // A flag takes the words true and false and is listed as 1 and 0.
    cp_evloop("alter d1 off true");
    cp_evloop("showmod dmod : is");
    EXPECT_NE(take_output().find(" is         2e-14"), std::string::npos);
    cp_evloop("show d1 : off");
    EXPECT_NE(take_output().find(" off        1"), std::string::npos);
    cp_evloop("alter d1 off false");
    cp_evloop("show d1 : off");
    EXPECT_NE(take_output().find(" off        0"), std::string::npos);
    // "#" keeps the search to the model table, where an instance keyword is not found
    cp_evloop("alter dmod# area 2");
    EXPECT_EQ(take_errors(), "Error: no such parameter area.\n");
}

TEST_F(Show, NoCircuit)
{
    for (const char *line : {"show", "showmod", "alter r1 = 1"}) {
        SCOPED_TRACE(line);
        ft_showdevices(nullptr, 0);
        take_errors();
        WordList *words = make_list({"r1", "=", "1"});
        // Called directly instead of through cp_evloop, so the test builds the words and frees
        // them itself.
        com_alter(words);
        cp_wlfree(words);
        EXPECT_EQ(take_errors(), "Error: no circuit loaded\n");
    }
}

TEST_F(Show, ExpandDeviceNames)
{
    std::string deck = "names\nv1 1 0 dc 1\nr1 1 0 1k\nr2 1 0 1k\nrx 1 0 1k\nc1 1 0 1p\n.end\n";
    load_quiet(deck.c_str());
    struct Case { const char *pattern; std::vector<std::string> names; };
    // Matches come back sorted by name, not in deck order, where v1 is first and c1 last. A name
    // that matches no device is returned as it was given, as with q7.
    const Case cases[] = {
        {"r?", {"r1", "r2", "rx"}},
        {"r[12]", {"r1", "r2"}},
        {"all", {"c1", "r1", "r2", "rx", "v1"}},
        {"q7", {"q7"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        WordList *names = ft_expanddevnames(c.pattern);
        EXPECT_EQ(words_of(names), c.names);
        cp_wlfree(names);
    }
}

// The names enter the trees only when asked for, and stay with their circuit across a switch.
TEST_F(Show, ExpandDeviceNamesOfEachCircuit)
{
    load_quiet("first\nr1 1 0 1k\nc1 1 0 1p\n.end\n");
    // Loading alone leaves the device tree empty; the first expansion fills it.
    EXPECT_EQ(cp_kwroots[KW_DEVICES], nullptr);  // not yet
    WordList *names = ft_expanddevnames("all");
    EXPECT_EQ(words_of(names), std::vector<std::string>({"c1", "r1"}));
    cp_wlfree(names);
    load_quiet("second\nr7 1 0 1k\n.end\n");
    struct Case {
        const char *circuit;
        std::vector<std::string> names;
    };
    // The first circuit is visited again after the second, since one round would not show whether
    // switching away loses or mixes the names.
    const Case cases[] = {{"first", {"c1", "r1"}}, {"second", {"r7"}}, {"first", {"c1", "r1"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.circuit);
        // setcirc picks the circuit by its title, and its output is dropped below.
        cp_evloop((std::string("setcirc ") + c.circuit).c_str());
        take_output();
        names = ft_expanddevnames("all");
        EXPECT_EQ(words_of(names), c.names);
        cp_wlfree(names);
    }
}

}  // namespace
