// The logic of KATRO's Select Library Files dialog: its drive and directory walk and the list of
// libraries to convert. Paths are DOS paths; the directory always begins and ends with '\'.
#pragma once
#include <string>
#include <vector>

// Splits `libraryDir` followed by '\' into a drive ("D:", or `currentDrive` when it names
// none) and a directory.
void katro_split_dir(const std::string &libraryDir, const std::string &currentDrive, std::string &drive,
                     std::string &dir);

// The directory after a double click on `item` of the directory list (".." goes one level up).
std::string katro_change_dir(const std::string &dir, const std::string &item);

// The current-path text: the drive and the directory without its last character.
std::string katro_show_path(const std::string &drive, const std::string &dir);

// A directory-list item "[name]" as the dialog shows it: without brackets, in upper case.
std::string katro_directory_item(const std::string &listed);

// The drive-combo item for a listed drive such as "[-c-]": "C:\ -".
std::string katro_drive_item(char letter);

// The Libraries To Convert list with its selection (-1 for none).
struct KatroLibraryList {
    std::vector<std::string> items;
    int selection = -1;

    // Appends the path unless the list holds it already (without regard to case); either way
    // it is then selected. Gives false for a path already there.
    bool add(const std::string &path);
    // Deletes the selected item and selects the one above it; nothing when none is selected.
    void removeSelected();
};
