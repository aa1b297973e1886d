// The Select Library Files dialog's path arithmetic and list rules, apart from its window.
#include "katro/katrodlg.h"

#include "katro/katrofile.h"


// Keeps a DOS path as a drive and a directory, and moves it as the user walks the directory list.
// katro_split_dir makes the first pair, so "D:/LIB" gives "D:" and "\LIB\"; katro_change_dir and
// katro_show_path expect the directory in that form. The list of libraries to convert is separate
// and marks its selection by index.
void katro_split_dir(const std::string &libraryDir, const std::string &currentDrive, std::string &drive,
                     std::string &dir)
{
    std::string path = libraryDir + "\\";
    for (char &c : path)
        if (c == '/')
            c = '\\';
    if (path.size() >= 2 && path[1] == ':') {
        drive = path.substr(0, 2);
        path.erase(0, 2);
    } else {
        drive = currentDrive;
    }
    // the directory part of a split path ends at its last backslash
    dir = path.substr(0, path.rfind('\\') + 1);
    // "D:LIB" has no separator after the drive; it is taken from the root and becomes "\LIB\".
    if (dir.empty() || dir[0] != '\\')
        dir = "\\" + dir;
    // doubled separators, as from "D:\DIR\" followed by '\'
    std::string single;
    for (char c : dir)
        if (c != '\\' || single.empty() || single.back() != '\\')
            single += c;
    dir = single;
}

std::string katro_change_dir(const std::string &dir, const std::string &item)
{
    std::string next = dir;
    if (item == "..") {
        // The closing backslash goes first, so `dir` must not be empty. "\A\B\" is cut to "\A" and
        // gets its backslash back, while "\A\" and the root both give "\".
        next.pop_back();
        size_t last = next.rfind('\\');
        next.resize(last == std::string::npos || last == 0 ? 0 : last);
    } else {
        next += item;
    }
    return next + "\\";
}

std::string katro_show_path(const std::string &drive, const std::string &dir)
{
    return drive + dir.substr(0, dir.empty() ? 0 : dir.size() - 1);
}

std::string katro_directory_item(const std::string &listed)
{
    std::string item = listed;
    if (item.size() >= 2 && item.front() == '[' && item.back() == ']')
        item = item.substr(1, item.size() - 2);
    return katro_upper(item);
}

std::string katro_drive_item(char letter)
{
    return katro_upper(std::string(1, letter)) + ":\\ -";
}

bool KatroLibraryList::add(const std::string &path)
{
    std::string upper = katro_upper(path);
    for (size_t i = 0; i < items.size(); i++) {
        if (katro_upper(items[i]) == upper) {
            selection = static_cast<int>(i);
            return false;
        }
    }
    items.push_back(path);
    selection = static_cast<int>(items.size()) - 1;
    return true;
}

void KatroLibraryList::removeSelected()
{
    if (selection < 0 || selection >= static_cast<int>(items.size()))
        return;
    items.erase(items.begin() + selection);
    // Removing the first of several items leaves -1, since nothing stands above it.
    selection = items.empty() ? -1 : selection - 1;
}
