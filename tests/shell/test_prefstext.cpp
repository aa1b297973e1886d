// The preference file's text: the exact form written, and the reading rules for foreign,
// damaged and overlong files.
#include "shell/prefstext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Fills a set whose numbers tell rows and columns apart. From field 1 on, row r holds r * 100 + f
// - 5, so the main row runs from -4 to 5 and covers negatives and zero, the next runs from 96 to
// 105, and row 7 starts at 696. The edit row stays all zero.
PrefData sample()
{
    PrefData p;
    p.schematicName = "schem2";
    p.viewerName = "viewer2";
    for (int r = 0; r < PREF_ROWS; r++)
        for (int f = 0; f < PREF_FIELDS; f++)
            p.rows[r].field[f] = r == PREF_EDIT ? 0 : (f == 0 ? 44 : r * 100 + f - 5);
    return p;
}

TEST(WinPrefs, WrittenFormAndReadBack)
{
    PrefData p = sample();
    std::string text = PrefFormat(p);
    // rfind with position 0 can match at the start alone, so this pins the head of the text and
    // leaves the rest to the checks below.
    EXPECT_EQ(text.rfind("Voltx4WPref,2-17-94\nschem2\nviewer2\nMainWin 44 -4 -3 -2 -1 0 1 2 3 4 5\n"
                         "MemoryWin 44 96 97 98 99 100 101 102 103 104 105\n", 0), 0u);
    EXPECT_NE(text.find("\nEditWin 0 0 0 0 0 0 0 0 0 0 0\nStimWin 44 696 "), std::string::npos);
    // Three heading lines and eight rows give 11, so the last row must end in a line feed too.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11);

    PrefData q;
    ASSERT_EQ(PrefParse(text, &q), 1);
    EXPECT_EQ(q.loaded, 1);
    EXPECT_EQ(q.schematicName, "schem2");
    EXPECT_EQ(q.viewerName, "viewer2");
    for (int r = 0; r < PREF_ROWS; r++)
        for (int f = 0; f < PREF_FIELDS; f++)
            EXPECT_EQ(q.rows[r].field[f], p.rows[r].field[f]) << r << " " << f;
}

// The main row gets a name that matches no window, yet its -4 must still land in PREF_MAIN,
// because the place in the file decides and not the name.
TEST(WinPrefs, RowsMatchByPositionAndCrLfIsRead)
{
    std::string text = PrefFormat(sample());
    // the first two rows' names swapped; and the file as a text-mode writer leaves it
    std::string swapped = text;
    swapped.replace(swapped.find("MainWin"), 7, "XXXXXXX");
    std::string crlf;
    for (char c : swapped)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    PrefData q;
    ASSERT_EQ(PrefParse(crlf, &q), 1);
    EXPECT_EQ(q.rows[PREF_MAIN].field[1], -4);
    EXPECT_EQ(q.rows[PREF_MEMORY].field[1], 96);
}

// Each text breaks one rule, and PrefParse must then return 0 with the defaults in place. The main
// row holds 44 in the good text, so a field 0 that is still 0 shows that rows read before the
// fault are not kept.
TEST(WinPrefs, RefusedFilesLeaveTheDefaults)
{
    const std::string good = PrefFormat(sample());
    std::string longName(PREF_MAX_WORD + 1, 'a');
    struct Case {
        const char *what;
        std::string text;
    };
    // The heading is 19 characters long, hence substr(19). Cutting 5 characters removes " 705" and
    // the line feed, which leaves the last row one field short. 4294967296 is 2 to the 32nd, one
    // more than 32 bits can hold.
    const Case cases[] = {
        {"empty", ""},
        {"first line in another case", "voltx4wpref,2-17-94" + good.substr(19)},
        {"first line with a blank after it", "Voltx4WPref,2-17-94 " + good.substr(19)},
        {"cut after the names", good.substr(0, good.find("MainWin"))},
        {"cut inside the last row", good.substr(0, good.size() - 5)},
        {"a field that is no number", good.substr(0, good.find(" -4 ")) + " x4" +
                                          good.substr(good.find(" -4 ") + 3)},
        {"a field beyond 32 bits", good.substr(0, good.find(" -4 ")) + " 4294967296" +
                                       good.substr(good.find(" -4 ") + 3)},
        {"a name of two words", "Voltx4WPref,2-17-94\nschem lor\nwavoramix\n" +
                                    good.substr(good.find("MainWin"))},
        {"an overlong name", "Voltx4WPref,2-17-94\n" + longName + "\nwavoramix\n" +
                                 good.substr(good.find("MainWin"))},
        {"a row with a twelfth field", good.substr(0, good.find("\nMemoryWin")) + " 7" +
                                           good.substr(good.find("\nMemoryWin"))},
    };
    for (const Case &c : cases) {
        PrefData q;
        EXPECT_EQ(PrefParse(c.text, &q), 0) << c.what;
        EXPECT_EQ(q.loaded, 0) << c.what;
        EXPECT_EQ(q.schematicName, "schemlor") << c.what;
        EXPECT_EQ(q.viewerName, "wavoramix") << c.what;
        EXPECT_EQ(q.rows[PREF_MAIN].field[0], 0) << c.what;
    }
    // a name of exactly the longest length is read
    PrefData q;
    EXPECT_EQ(PrefParse("Voltx4WPref,2-17-94\n" + std::string(PREF_MAX_WORD, 'b') + "\nv\n" +
                            good.substr(good.find("MainWin")), &q), 1);
    EXPECT_EQ(q.schematicName.size(), size_t{PREF_MAX_WORD});
}

// Another case or a mere beginning of a name is no match and gives -1.
TEST(WinPrefs, RowNamesFoundExactly)
{
    EXPECT_EQ(PrefFindRow("ControlWin"), PREF_CONTROL);
    EXPECT_EQ(PrefFindRow("StimWin"), PREF_STIM);
    EXPECT_EQ(PrefFindRow("controlwin"), -1);
    EXPECT_EQ(PrefFindRow("Control"), -1);
}

}  // namespace
