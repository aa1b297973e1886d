// The Select Library Files dialog's directory walk and list rules.
#include "katro/katrodlg.h"

#include <gtest/gtest.h>

namespace {

// Checks the dialog's rules as plain functions on strings, with no window: splitting a directory
// into drive and path, walking with list items, and keeping the list of chosen libraries. A path
// inside the dialog begins and ends with a backslash, which the shown form drops at the end.
TEST(KatroDialog, SplitsTheLibraryDirectory)
{
    struct Case {
        const char *libraryDir;
        const char *drive, *dir, *shown;
    };
    // An empty directory takes the default drive C: passed below, and a bare drive gets the root
    // as its path.
    const Case cases[] = {
        {"D:\\VOLTX4L\\PR", "D:", "\\VOLTX4L\\PR\\", "D:\\VOLTX4L\\PR"},
        {"D:\\VOLTX4L\\PR\\", "D:", "\\VOLTX4L\\PR\\", "D:\\VOLTX4L\\PR"},
        {"", "C:", "\\", "C:"},
        {"E:", "E:", "\\", "E:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.libraryDir);
        std::string drive, dir;
        katro_split_dir(c.libraryDir, "C:", drive, dir);
        EXPECT_EQ(drive, c.drive);
        EXPECT_EQ(dir, c.dir);
        EXPECT_EQ(katro_show_path(drive, dir), c.shown);
    }
}

TEST(KatroDialog, WalksTheDirectories)
{
    EXPECT_EQ(katro_change_dir("\\A\\B\\", ".."), "\\A\\");
    EXPECT_EQ(katro_change_dir("\\A\\", ".."), "\\");
    EXPECT_EQ(katro_change_dir("\\A\\", "SUB"), "\\A\\SUB\\");
    // List items lose their brackets and become upper case.
    EXPECT_EQ(katro_directory_item("[models]"), "MODELS");
    EXPECT_EQ(katro_directory_item("[..]"), "..");
    EXPECT_EQ(katro_drive_item('d'), "D:\\ -");
}

TEST(KatroDialog, LibraryListKeepsOneOfEachAndSelects)
{
    KatroLibraryList list;
    EXPECT_TRUE(list.add("C:\\A.LIB"));
    EXPECT_TRUE(list.add("C:\\B.LIB"));
    // Refused as a duplicate, since case does not count.
    EXPECT_FALSE(list.add("c:\\a.lib"));
    EXPECT_EQ(list.items, (std::vector<std::string>{"C:\\A.LIB", "C:\\B.LIB"}));
    EXPECT_EQ(list.selection, 0);
    EXPECT_TRUE(list.add("C:\\C.LIB"));
    list.selection = 0;
    list.removeSelected();  // the first of three: two left, none selected
    EXPECT_EQ(list.items, (std::vector<std::string>{"C:\\B.LIB", "C:\\C.LIB"}));
    EXPECT_EQ(list.selection, -1);
    // Removing the last of two leaves one item, which becomes selected, so the next removal needs
    // no new selection.
    list.selection = 1;
    list.removeSelected();
    EXPECT_EQ(list.selection, 0);
    list.removeSelected();
    EXPECT_TRUE(list.items.empty());
}

}  // namespace
