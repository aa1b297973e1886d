// The preference file's text form: written whole, read line by line within fixed bounds.
#include "shell/prefstext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char *const PREF_FILE_NAME = "Voltx4.prf";
const char *const PREF_IDENTIFICATION = "Voltx4WPref,2-17-94";
const char *const PREF_ROW_NAMES[PREF_ROWS] = {"MainWin",    "MemoryWin", "ErrorWin",
                                               "OutputWin",  "StatusWin", "ControlWin",
                                               "EditWin",    "StimWin"};

namespace {

// The next line without its end (a "\r\n" end too); false at the end of the text or when the line
// is longer than a row can be.
bool next_line(const std::string &text, size_t *at, std::string *line)
{
    if (*at >= text.size())
        return false;
    size_t end = text.find('\n', *at);
    if (end == std::string::npos)
        end = text.size();
    size_t length = end - *at;
    if (length && text[end - 1] == '\r')
        length--;
    *line = text.substr(*at, length);
    *at = end + 1;
    return line->size() <= PREF_MAX_WORD + PREF_FIELDS * 12;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A line of exactly one word, at most PREF_MAX_WORD characters.
bool one_word(const std::string &line, std::string *word)
{
    size_t begin = 0, end = line.size();
    while (begin < end && is_blank(line[begin]))
        begin++;
    while (end > begin && is_blank(line[end - 1]))
        end--;
    if (begin == end || end - begin > PREF_MAX_WORD)
        return false;
    for (size_t i = begin; i < end; i++)
        if (is_blank(line[i]))
            return false;
    *word = line.substr(begin, end - begin);
    return true;
}

// A row: a name word (not compared) and eleven integers that fit 32 bits, nothing after them.
bool parse_row(const std::string &line, PrefPlacement *row)
{
    const char *p = line.c_str();
    while (is_blank(*p))
        p++;
    const char *name = p;
    while (*p && !is_blank(*p))
        p++;
    if (p == name || p - name > PREF_MAX_WORD)
        return false;
    for (int32_t &field : row->field) {
        char *end = nullptr;
        long long value = std::strtoll(p, &end, 10);
        if (end == p || !is_blank(*p) || value < INT32_MIN || value > INT32_MAX)
            return false;
        field = static_cast<int32_t>(value);
        p = end;
    }
    while (is_blank(*p))
        p++;
    return *p == '\0';
}

}  // namespace

int PrefParse(const std::string &text, PrefData *prefs)
{
    PrefData read = *prefs;
    size_t at = 0;
    std::string line;
    if (!next_line(text, &at, &line) || line != PREF_IDENTIFICATION)
        return 0;
    if (!next_line(text, &at, &line) || !one_word(line, &read.schematicName))
        return 0;
    if (!next_line(text, &at, &line) || !one_word(line, &read.viewerName))
        return 0;
    for (PrefPlacement &row : read.rows)
        if (!next_line(text, &at, &line) || !parse_row(line, &row))
            return 0;
    read.loaded = 1;
    *prefs = read;
    return 1;
}

std::string PrefFormat(const PrefData &prefs)
{
    std::string text = std::string(PREF_IDENTIFICATION) + "\n" + prefs.schematicName + "\n" +
                       prefs.viewerName + "\n";
    for (int i = 0; i < PREF_ROWS; i++) {
        const int32_t *f = prefs.rows[i].field;
        char line[PREF_MAX_WORD + PREF_FIELDS * 12 + 2];
        std::snprintf(line, sizeof line, "%s %d %d %d %d %d %d %d %d %d %d %d\n", PREF_ROW_NAMES[i],
                      f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10]);
        text += line;
    }
    return text;
}

int PrefFindRow(const char *name)
{
    for (int i = 0; i < PREF_ROWS; i++)
        if (!std::strcmp(PREF_ROW_NAMES[i], name))
            return i;
    return -1;
}
