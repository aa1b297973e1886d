// The recently used file list: its order and limit, a damaged profile, and the menu texts.
#include "katro/katromru.h"

#include <gtest/gtest.h>

namespace {

// The list holds four paths, so adding E pushes out A, the oldest.
TEST(KatroRecent, TheLastFourOpenedOrSavedMostRecentFirst)
{
    KatroRecentFiles recent;
    for (const char *path : {"C:\\A.KAT", "C:\\B.KAT", "C:\\C.KAT", "C:\\D.KAT", "C:\\E.KAT"})
        recent.Add(path);
    EXPECT_EQ(recent.paths, (std::vector<std::string>{"C:\\E.KAT", "C:\\D.KAT", "C:\\C.KAT", "C:\\B.KAT"}));
    // Paths are compared without regard to case, and the newest spelling is the one kept.
    recent.Add("c:\\c.kat");  // again, in another case: moves up, not doubled
    EXPECT_EQ(recent.paths, (std::vector<std::string>{"c:\\c.kat", "C:\\E.KAT", "C:\\D.KAT", "C:\\B.KAT"}));
    // Positions count from 0, so this takes out E. The 7 on the next line is past the end and does
    // nothing.
    recent.Remove(1);
    recent.Remove(7);
    EXPECT_EQ(recent.paths, (std::vector<std::string>{"c:\\c.kat", "C:\\D.KAT", "C:\\B.KAT"}));
}

TEST(KatroRecent, DamagedProfileValuesAreLeftOut)
{
    KatroRecentFiles recent;
    // Left out are the empty text, the 260-character path, the one with a control character and
    // the second spelling of GOOD. Four good paths then fill the list, so FIVE finds no room.
    recent.Load({"", "C:\\GOOD.KAT", std::string(260, 'x'), "C:\\BAD\x01.KAT", "c:\\good.kat", "C:\\TWO.KAT",
                 "C:\\THREE.KAT", "C:\\FOUR.KAT", "C:\\FIVE.KAT"});
    EXPECT_EQ(recent.paths, (std::vector<std::string>{"C:\\GOOD.KAT", "C:\\TWO.KAT", "C:\\THREE.KAT", "C:\\FOUR.KAT"}));
    // Loading replaces the list, so an empty profile clears it.
    recent.Load({});
    EXPECT_TRUE(recent.paths.empty());
    // 259 characters is the longest path taken.
    recent.Load({std::string(259, 'y')});
    EXPECT_EQ(recent.paths.size(), 1u);
}

TEST(KatroRecent, MenuTexts)
{
    struct Case {
        size_t index;
        const char *path, *currentDir, *text;
    };
    // The number is the index plus one. A file in the current folder shows its name alone,
    // whatever the case or a closing backslash, and an ampersand is doubled so the menu shows it.
    // Long paths lose middle folders: with PROJECTS kept, A.KAT comes to 21 characters and stays,
    // while SOME-LONG-NAME.KAT would come to 34 and loses that folder too.
    const Case cases[] = {
        {0, "C:\\WORK\\A.KAT", "C:\\WORK", "&1 A.KAT"},
        {1, "c:\\work\\A.KAT", "C:\\WORK\\", "&2 A.KAT"},
        {2, "C:\\WORK\\SUB\\A.KAT", "C:\\WORK", "&3 C:\\WORK\\SUB\\A.KAT"},
        {3, "D:\\MODELS\\R&D.KAT", "C:\\", "&4 D:\\MODELS\\R&&D.KAT"},
        {0, "C:\\VOLTX4L\\LIBRARIES\\PROJECTS\\A.KAT", "C:\\", "&1 C:\\...\\PROJECTS\\A.KAT"},
        {0, "C:\\VOLTX4L\\LIBRARIES\\PROJECTS\\SOME-LONG-NAME.KAT", "C:\\", "&1 C:\\...\\SOME-LONG-NAME.KAT"},
        {0, "C:\\VOLTX4L\\A-NAME-LONGER-THAN-THIRTY-CHARACTERS.KAT", "C:\\",
         "&1 A-NAME-LONGER-THAN-THIRTY-CHARACTERS.KAT"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(katro_recent_item(c.index, c.path, c.currentDir), c.text) << c.path;
}

}  // namespace
