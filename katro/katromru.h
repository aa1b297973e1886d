// The recently used document files: the list the File menu shows and the profile keeps.
#pragma once
#include <string>
#include <vector>

constexpr size_t KATRO_RECENT_MOST = 4;
// The longest path the list takes (the Windows path limit less its terminator).
constexpr size_t KATRO_RECENT_PATH_MOST = 259;

struct KatroRecentFiles {
    std::vector<std::string> paths;  // the most recent first

    // Puts the path first, once (paths are compared without regard to case); the fifth goes.
    void Add(const std::string &path);
    void Remove(size_t index);
    // The profile's values in order; empty, over-long, doubled or control-character values (a
    // damaged profile) are left out.
    void Load(const std::vector<std::string> &values);
};

// The menu text of entry `index` (from 0): "&1 " and the name, which is the file name alone
// for a file of `currentDir`, else the path shortened to 30 characters with "..." after the
// drive and the file name kept; '&' is doubled.
std::string katro_recent_item(size_t index, const std::string &path, const std::string &currentDir);
