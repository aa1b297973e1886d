// The recently used file list and its menu texts.
#include "katro/katromru.h"

#include "katro/katrofile.h"

#include <algorithm>

void KatroRecentFiles::Add(const std::string &path)
{
    std::string upper = katro_upper(path);
    auto same = std::find_if(paths.begin(), paths.end(), [&](const std::string &p) { return katro_upper(p) == upper; });
    if (same != paths.end())
        paths.erase(same);
    paths.insert(paths.begin(), path);
    if (paths.size() > KATRO_RECENT_MOST)
        paths.resize(KATRO_RECENT_MOST);
}

void KatroRecentFiles::Remove(size_t index)
{
    if (index < paths.size())
        paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(index));
}

void KatroRecentFiles::Load(const std::vector<std::string> &values)
{
    paths.clear();
    for (const std::string &value : values) {
        bool usable = !value.empty() && value.size() <= KATRO_RECENT_PATH_MOST &&
                      std::none_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
        std::string upper = katro_upper(value);
        bool doubled = std::any_of(paths.begin(), paths.end(), [&](const std::string &p) { return katro_upper(p) == upper; });
        if (usable && !doubled && paths.size() < KATRO_RECENT_MOST)
            paths.push_back(value);
    }
}

// The path shortened to `most` characters: "C:\...\DIR\NAME.KAT", keeping as many of the last
// folders as fit, or the file name alone when even one does not.
static std::string abbreviated(const std::string &path, size_t most)
{
    if (path.size() <= most)
        return path;
    size_t nameAt = path.find_last_of("\\/") + 1;  // 0 when there is no folder
    std::string root = path.substr(0, std::min(path.size(), path.find_first_of("\\/") + 1));
    if (nameAt == 0 || root.size() >= nameAt)
        return path.substr(nameAt);
    // the longest tail from a separator after the root with which root + "..." + tail fits
    for (size_t at = path.find_first_of("\\/", root.size()); at != std::string::npos && at < nameAt;
         at = path.find_first_of("\\/", at + 1)) {
        std::string candidate = root + "..." + path.substr(at);
        if (candidate.size() <= most)
            return candidate;
    }
    return path.substr(nameAt);
}

std::string katro_recent_item(size_t index, const std::string &path, const std::string &currentDir)
{
    std::string name = path;
    std::string dir = currentDir;
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/')
        dir += '\\';
    if (!dir.empty() && path.size() > dir.size() && katro_upper(path.substr(0, dir.size())) == katro_upper(dir) &&
        path.find_first_of("\\/", dir.size()) == std::string::npos)
        name = path.substr(dir.size());
    else
        name = abbreviated(path, 30);
    std::string text = std::to_string(index + 1);
    text.insert(text.begin(), '&');
    text += ' ';
    for (char c : name) {
        text += c;
        if (c == '&')
            text += '&';
    }
    return text;
}
