// Circuit queries of the tool windows: keyword abbreviation, the parameter and node rows, values
// read from text by type, and the listings of a small divider.
#include "shell/circuitquery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../frontend/cptest.h"
#include "kernel/devdefs.h"

// Names of up to 12 characters pass through; longer ones lose vowels and adjacent repeats.
// saturation_current keeps s, t, r, t, n, _, c, r, n, t: the second r of "rr" goes as a repeat,
// the rest as vowels. The longest result here is the first character plus 13 kept ones, 14 in all,
// which fits out[16] with its terminator.
TEST(CircuitQuery, AbbreviationKeepsFirstAndDropsVowelsAndDoubles)
{
    struct Case {
        const char *name;
        const char *expected;
    };
    const Case cases[] = {
        {"temperature", "temperature"},            // 12 or fewer: unchanged
        {"resistance12", "resistance12"},
        {"saturation_current", "strtn_crnt"},
        {"bypass_capacity", "bps_cpct"},           // y is a vowel too
        {"kaabbccddeeff", "kbcdf"},                // a repeat is dropped even after a dropped one
        {"aeiouaeiouaeiou", "a"},                  // the first character stays whatever it is
        {"AEIOUYbcdfghjk", "Abcdfghjk"},
        {"bcdfghjklmnpqrstvwxz", "bcdfghjklmnpqr"},  // stops after 13 kept
    };
    for (const Case &c : cases) {
        char out[16];
        AbbreviateParamName(out, c.name);
        EXPECT_STREQ(out, c.expected) << c.name;
    }
}

TEST(CircuitQuery, ParameterAndNodeRows)
{
    char row[PARAM_ROW_BYTES];
    // The type is printed in decimal, so 0x23004 appears as 143364 after the id. With a null
    // description, as in the next row, the whole description column is left out and the value
    // follows the keyword directly.
    FormatParamRow(row, ParmRow{"resistance", 1, 0x23004, "Resistance"});
    EXPECT_EQ(std::string(row), "resistance   -Resistance" + std::string(32, ' ') + "= no val        #1,143364");
    FormatParamRow(row, ParmRow{"saturation_current", 7, 4, nullptr});
    EXPECT_EQ(std::string(row), "strtn_crnt   = no val        #7,4");
    // a description too long for its column is cut to the row, never past it
    FormatParamRow(row, ParmRow{"x", 2, 4, std::string(300, 'd').c_str()});
    EXPECT_EQ(std::strlen(row), PARAM_ROW_BYTES - 1);

    char node[NODE_ROW_CHARS + 1];
    // A numeric node name is wrapped as v(5), while a word such as out stays as it is. The name
    // column is 54 characters and a blank, which puts '^' at index 55 for every name length; the
    // divider test below relies on that position.
    FormatNodeRow(node, "5", 3);
    EXPECT_EQ(std::string(node), "v(5)" + std::string(51, ' ') + "^3     ");
    FormatNodeRow(node, "out", 12);
    EXPECT_EQ(std::string(node).substr(0, 4), "out ");
    EXPECT_EQ(std::string(node).substr(55), "^12    ");
    std::string longName(70, 'n');
    FormatNodeRow(node, longName.c_str(), 1234567890);
    EXPECT_EQ(std::strlen(node), NODE_ROW_CHARS);
    EXPECT_EQ(std::string(node).substr(0, 55), std::string(54, 'n') + " ");
    EXPECT_EQ(std::string(node).substr(55), "^123456");
}

TEST(CircuitQuery, ValuesFromTextByMaskedType)
{
    struct Case {
        const char *type;
        const char *text;
        int result;
        int iValue;
        double rValue;
    };
    // Type 1 turns a nonzero number into 1, type 2 cuts towards zero (-2.9 gives -2), and type 4
    // takes scale suffixes (2.5k gives 2500). Flag bits above the type are ignored in 0x1004 and
    // 0x23004, but 0x8004 is refused.
    const Case cases[] = {
        {"1", "3", 0, 1, 0},      {"1", "0", 0, 0, 0},         {"2", "3.7", 0, 3, 0},
        {"2", "-2.9", 0, -2, 0},  {"4", "2.5k", 0, 0, 2500.0}, {"4100", "1m", 0, 0, 1e-3},  // 0x1004
        {"143364", "10", 0, 0, 10.0},                                                      // 0x23004
        {"32772", "1", 1, 0, 0},  // 0x8004 keeps its high bit through the mask
        {"8", "1", 1, 0, 0},      {"32", "1", 1, 0, 0},        {"4", "abc", 1, 0, 0},
    };
    for (const Case &c : cases) {
        ParmValue value{};
        EXPECT_EQ(ParmValueFromText(c.type, c.text, &value), c.result) << c.type << " " << c.text;
        if (c.result)
            continue;
        // This mask only picks the member to compare. It would also turn 0x8004 into 4, but
        // refused rows have left the loop body by now.
        int type = std::atoi(c.type) & 0xff;
        if (type == 4)
            EXPECT_DOUBLE_EQ(value.rValue, c.rValue) << c.type << " " << c.text;
        else
            EXPECT_EQ(value.iValue, c.iValue) << c.type << " " << c.text;
    }
}

namespace {

class Rows : public QueryListSink {
public:
    std::vector<std::string> rows;
    // The row is copied into a string, so the vector does not depend on the caller's buffer after
    // the call.
    void Add(const char *row) override { rows.push_back(row); }
};

class Queries : public FrontEnd {
protected:
    Rows rows;
    void SetUp() override
    {
        FrontEnd::SetUp();
        SetQueryListBox(&rows);
    }
    void TearDown() override
    {
        // The sink is a member of this fixture, so the global pointer is cleared before the
        // fixture is destroyed.
        SetQueryListBox(nullptr);
        FrontEnd::TearDown();
    }
    std::vector<std::string> fill(int mode, const char *text)
    {
        // Clearing first makes each result hold the rows of one query. The result is returned as a
        // copy, so lists from earlier calls survive later ones.
        rows.rows.clear();
        FillPartList(mode, text);
        return rows.rows;
    }
    static std::string keyword_of(const std::string &row) { return row.substr(0, row.find(' ')); }
};

}  // namespace

TEST_F(Queries, NothingWithoutACircuit)
{
    EXPECT_TRUE(fill(1, "").empty());
    EXPECT_TRUE(fill(2, "Main Nodes").empty());
    EXPECT_TRUE(fill(4, "r1").empty());
    ParmValue value{};
    EXPECT_EQ(AskPartParamById("r1", 1, &value), 1);
    char text[32];
    EXPECT_EQ(FormatParamValue("r1", "1", "4", text, sizeof text), 1);
    // Type 16 succeeds with a placeholder text even when there is no circuit, whereas type 4 has
    // to find the part and fails.
    EXPECT_EQ(FormatParamValue("r1", "1", "16", text, sizeof text), 0);
    EXPECT_STREQ(text, "---");
}

TEST_F(Queries, DividerPartsNodesAndParameters)
{
    load("divider\nv1 1 0 dc 4\nr1 1 2 1k\nr2 2 0 3k\n.op\n.end\n");
    // The run has to come before the node queries, because the node values checked at the end are
    // its results.
    run({"run"});
    std::vector<std::string> parts = fill(1, "");
    for (const char *name : {"v1", "r1", "r2"})
        EXPECT_NE(std::find(parts.begin(), parts.end(), name), parts.end()) << name;
    for (const std::string &p : parts)
        EXPECT_GT(p.size(), 1u) << p;

    std::vector<std::string> main = fill(2, "Main Nodes");
    ASSERT_EQ(main.size(), 2u);
    EXPECT_EQ(main[0].substr(0, 5), "v(1) ");
    EXPECT_EQ(main[1].substr(0, 5), "v(2) ");
    EXPECT_EQ(main[1][55], '^');
    std::vector<std::string> branches = fill(2, "Branches");
    ASSERT_EQ(branches.size(), 1u);
    EXPECT_EQ(keyword_of(branches[0]), "v1#branch");
    EXPECT_TRUE(fill(2, "Subckt Nodes").empty());

    // measurements: the rows with bit 4096 and neither 0x8000 nor 0x200000
    std::vector<std::string> measured, settable;
    for (const std::string &r : fill(1, "r1"))
        measured.push_back(keyword_of(r));
    EXPECT_EQ(measured, (std::vector<std::string>{"resistance", "temp", "l", "w", "i", "p"}));
    for (const std::string &r : fill(4, "r1"))
        settable.push_back(keyword_of(r));
    // Mode 4 lists what can be set, so the computed i and p of the measurement list are missing
    // here.
    EXPECT_EQ(settable, (std::vector<std::string>{"resistance", "temp", "l", "w"}));
    EXPECT_TRUE(fill(1, "nosuch").empty());

    // values by id: the row carries id and type after '#'
    std::string row = fill(4, "r1")[0];
    // The tail has the form id,type, as in "#1,143364", and is split at the comma. Both halves
    // stay text because the query functions take them as text.
    std::string idType = row.substr(row.find('#') + 1);
    std::string id = idType.substr(0, idType.find(','));
    std::string type = idType.substr(idType.find(',') + 1);
    char text[32];
    EXPECT_EQ(FormatParamValue("r1", id.c_str(), type.c_str(), text, sizeof text), 0);
    EXPECT_STREQ(text, "1.00K");
    EXPECT_EQ(SetPartParamFromText("r1", id.c_str(), type.c_str(), "2.2k"), 0);
    EXPECT_EQ(FormatParamValue("r1", id.c_str(), type.c_str(), text, sizeof text), 0);
    EXPECT_STREQ(text, "2.20K");
    char tiny[3];
    EXPECT_EQ(FormatParamValue("r1", id.c_str(), type.c_str(), tiny, sizeof tiny), 0);
    // Three bytes hold two characters and the terminator, and the shortened text still counts as
    // success.
    EXPECT_EQ(std::strlen(tiny), 2u);  // cut to the caller's buffer
    EXPECT_EQ(SetPartParamFromText("nosuch", id.c_str(), type.c_str(), "1"), 1);

    // node 2 of the operating point: 4 V over 1k and 3k
    char value[32];
    // Index 55 holds '^', so the number starts at 56. The padding blanks after it are passed along
    // and accepted.
    std::string number = main[1].substr(56);
    ASSERT_EQ(NodeValueText(number.c_str(), value, sizeof value), 1);
    // 4 * 3 / (1 + 3) = 3.00 uses the 1k of the run. Setting r1 to 2.2k above did not recompute
    // the point; with that value it would be about 2.31.
    EXPECT_STREQ(value, "3.00");
    // NodeValueText returns 1 for success and 0 for failure, the reverse of the parameter
    // functions above.
    EXPECT_EQ(NodeValueText("999", value, sizeof value), 0);
}
