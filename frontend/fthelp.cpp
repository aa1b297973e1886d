// The help commands: usage listings from the command table, the text help browser over index
// and topic files, and the writer of the help database made from the command table.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "frontend/cpcommands.h"
#include "frontend/cpcsh.h"
#include "frontend/ftcmds.h"
#include "frontend/ftmain.h"
#include "output/vecdefs.h"

// Prints usage lines from the command table and runs a text browser over help files, which it can
// also write. com_help and ft_helpbrowser hand folders and subjects to browse, which finds a
// subject in an index, reads its topic at the recorded offset and lets ft_helpdisplay follow the
// chosen links. One Browser carries the folders and the open text files through these calls.
// ft_helpwrite turns the command table into the same index and text format, so the put_ functions
// and the readers must change together. com_oldhelp and com_newhelp need no help files.
std::string ft_program_dir;

namespace {

// Tried in this order, so a subject present in both is taken from the first. The names must stay
// in lower case, because ft_helpknownfile compares them with a lowered name.
const char *const HELP_FILES[] = {"vexnor", "spice"};
constexpr size_t SUBJECT_BYTES = 64;
// An index record is the 64 subject bytes followed by a text offset of 4 bytes.
constexpr size_t RECORD_BYTES = 68;
// Longest line without its line end. The buffers add 2 bytes, so 511 characters, a newline and the
// closing zero just fit in 513.
constexpr int MAX_LINE = 511;

// ---- usage listings ----

std::string usage_of(const CommandEntry *row)
{
    std::string usage = row->usage ? row->usage : "";
    if (!usage.empty() && usage[0] == '!')
        usage.erase(0, 1);  // the Script Atoms marker is no part of the text
    // A text may hold several marks, so the search is repeated until none is left.
    for (size_t at; (at = usage.find("%s")) != std::string::npos;)
        usage.replace(at, 2, cp_programname());
    return usage;
}

std::vector<const CommandEntry *> sorted_rows()
{
    std::vector<const CommandEntry *> rows;
    // The table ends at the row without a name. Only pointers are collected, so sorting leaves the
    // table itself in its own order.
    for (const CommandEntry *row = cp_commands; row->name; row++)
        rows.push_back(row);
    std::sort(rows.begin(), rows.end(),
              [](const CommandEntry *a, const CommandEntry *b) { return std::strcmp(a->name, b->name) < 0; });
    return rows;
}

void print_intro(bool full)
{
    const char *name = cp_programname();
    StreamPrintf(OutputStream, "For a complete description of %s read the %s manual.\n", name, name);
    if (!full)
        return;
    StreamPrintf(OutputStream,
                 "There are short introductions to both Raved 3 and Vexnor available, in\n"
                 "addition to the SPICE User's Guide and the manual pages.  If you don't\n");
    StreamPrintf(OutputStream,
                 "have these documents ask your system manager for them.  Below is a short\n"
                 "list of useful commands -- for a list of all commands type \"help all\",\n"
                 "and for a short description of \"command\", type \"help command\".\n");
}

void print_row(const CommandEntry *row)
{
    StreamPrintf(OutputStream, "%s %s\n", row->name, usage_of(row).c_str());
}

// ---- the browser ----

struct HelpPlace {
    std::string file;
    // Byte position of the topic's SUBJECT line in the text file, as stored in the index.
    int32_t offset = 0;
};

struct HelpLink {
    // Filled from the SUBJECT line of the target, not from its TITLE line; menus show it and are
    // sorted by it.
    std::string title;
    HelpPlace place;
};

struct HelpTopic {
    std::string title;
    HelpPlace place;
    std::vector<std::string> text;
    std::vector<HelpLink> subtopics;
    std::vector<HelpLink> seealso;
};

// Lives for one call of browse. It owns the open files and closes them at the end, so it is passed
// by reference: a copy would close the same files a second time.
struct Browser {
    std::vector<std::string> directories;       // looked in in this order
    std::map<std::string, std::string> folders;  // where each help file's index was found
    int width = 72;
    std::map<std::string, FILE *> open;  // text files by lower-cased name
    ~Browser()
    {
        for (auto &entry : open)
            if (entry.second)
                std::fclose(entry.second);
    }
};

std::string lowered(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A help file's text beside its index; an index in the first of the browser's folders that holds
// one, empty when none does (a help file that is not there is no fault: the names are tried in turn).
std::string help_path(const Browser &b, const std::string &name, const char *extension)
{
    // Once an index has been opened, its folder is fixed for that help file, so text and index
    // come from the same place and the offsets fit. The path is then returned without testing that
    // the file exists.
    auto found = b.folders.find(lowered(name));
    if (found != b.folders.end())
        return (std::filesystem::path(found->second) / (name + extension)).string();
    for (const std::string &directory : b.directories) {
        std::string path = (std::filesystem::path(directory) / (name + extension)).string();
        // The form with an error code is used so that an unreadable folder counts as "not here"
        // instead of throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            return path;
    }
    return std::string();
}

void report_open_failure(const std::string &path)
{
    StreamPrintf(ErrorStream, "%s: %s\n", path.c_str(), std::strerror(errno));
}

// Scans the index record by record and returns the subject's offset in the text file, or -1 when
// the index or the subject is not found. The comparison is by bytes, so upper and lower case
// differ.
int32_t ft_helpindex(Browser &b, const std::string &name, const std::string &subject)
{
    std::string path = help_path(b, name, ".idx");
    if (path.empty())
        return -1;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        report_open_failure(path);
        return -1;
    }
    // Noted before the search, so it is set even when the subject is missing; browse uses this to
    // tell an unknown topic from a lack of help files.
    b.folders[lowered(name)] = std::filesystem::path(path).parent_path().string();
    // Padded with zeros to the full field, as put_record does, so that memcmp over all 64 bytes
    // works. Longer subjects are cut to 64 bytes on both sides.
    char wanted[SUBJECT_BYTES] = {};
    std::memcpy(wanted, subject.data(), std::min(subject.size(), SUBJECT_BYTES));
    unsigned char record[RECORD_BYTES];
    int32_t offset = -1;
    while (std::fread(record, 1, RECORD_BYTES, f) == RECORD_BYTES) {
        if (std::memcmp(record, wanted, SUBJECT_BYTES) == 0) {
            // The offset is stored low byte first: 10 02 00 00 in hex gives 0x210, which is 528.
            // The bytes are widened before the shift so that the top one cannot run into the sign
            // of an int.
            uint32_t u = uint32_t(record[64]) | uint32_t(record[65]) << 8 | uint32_t(record[66]) << 16 |
                         uint32_t(record[67]) << 24;
            offset = static_cast<int32_t>(u);
            break;
        }
    }
    std::fclose(f);
    return offset;
}

bool ft_helpknownfile(const std::string &name)
{
    for (const char *known : HELP_FILES)
        if (lowered(name) == known)
            return true;
    return false;
}

// Opens a text file once and keeps it in the Browser, so callers share one file position and must
// seek before they read. The result must not be closed by them.
FILE *ft_helpopen(Browser &b, const std::string &name)
{
    std::string key = lowered(name);
    auto found = b.open.find(key);
    if (found != b.open.end())
        return found->second;
    std::string path = help_path(b, name, ".txt");
    FILE *f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f) {
        if (path.empty())
            StreamPrintf(ErrorStream, "Error: no help file %s.txt found\n", name.c_str());
        else
            report_open_failure(path);  // beside its index: the one file the user must mend
        return nullptr;
    }
    b.open[key] = f;
    return f;
}

// On false, place tells the two cases apart: file is empty if no index has the subject, and set if
// the subject was found but its text would not open.
bool ft_helpfind(Browser &b, const std::string &subject, HelpPlace *place)
{
    for (const char *name : HELP_FILES) {
        int32_t offset = ft_helpindex(b, name, subject);
        if (offset >= 0) {
            place->file = name;
            place->offset = offset;
            return ft_helpopen(b, name) != nullptr;
        }
    }
    return false;
}

bool read_line(FILE *f, std::string *line)
{
    char buffer[MAX_LINE + 2];
    if (!std::fgets(buffer, sizeof buffer, f))
        return false;
    *line = buffer;
    // Dropping both characters lets files with either kind of line end read the same.
    while (!line->empty() && (line->back() == '\n' || line->back() == '\r'))
        line->pop_back();
    return true;
}

bool starts(const std::string &line, const char *label)
{
    return line.compare(0, std::strlen(label), label) == 0;
}

// Reads the SUBJECT line at the place and cuts off its label: "SUBJECT: print" loses 9 characters
// and leaves "print". It moves the position of the shared file.
bool ft_helplinktitle(Browser &b, const HelpPlace &place, std::string *title)
{
    FILE *f = ft_helpopen(b, place.file);
    std::string line;
    if (!f || std::fseek(f, place.offset, SEEK_SET) != 0 || !read_line(f, &line))
        return false;
    *title = line.size() > 9 ? line.substr(9) : "";
    return true;
}

// The "file:subject" pairs of one line; pairs naming other files or missing subjects are passed over.
void ft_helpreadlinks(Browser &b, const std::string &rest, std::vector<HelpLink> *links)
{
    size_t at = 0;
    while (at < rest.size()) {
        at = rest.find_first_not_of(" \t", at);
        if (at == std::string::npos)
            break;
        size_t end = rest.find_first_of(" \t", at);
        std::string pair = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? rest.size() : end;
        size_t colon = pair.find(':');
        if (colon == std::string::npos) {
            // at already stands behind the pair, so stepping back by its length shows the line
            // from the bad pair onward.
            StreamPrintf(ErrorStream, "bad filename:subject pair %s\n", rest.c_str() + (at - pair.size()));
            continue;
        }
        std::string file = lowered(pair.substr(0, colon));
        if (!ft_helpknownfile(file))
            continue;
        std::string subject = pair.substr(colon + 1);
        int32_t offset = ft_helpindex(b, file, subject);
        if (offset < 0)
            continue;
        HelpLink link;
        link.place = {file, offset};
        if (!ft_helpopen(b, file) || !ft_helplinktitle(b, link.place, &link.title))
            continue;
        links->push_back(link);
    }
}

// Expects the SUBJECT line at the offset and the TITLE line right behind it; returns null when
// either cannot be read. A topic that ends there is still valid, with empty lists.
std::unique_ptr<HelpTopic> ft_helpreadtopic(Browser &b, const HelpPlace &place)
{
    FILE *f = ft_helpopen(b, place.file);
    std::string line;
    if (!f || std::fseek(f, place.offset, SEEK_SET) != 0 || !read_line(f, &line))
        return nullptr;
    auto topic = std::make_unique<HelpTopic>();
    topic->place = place;
    if (!read_line(f, &line))
        return nullptr;
    // 7 is the length of the label "TITLE: ".
    topic->title = line.size() > 7 ? line.substr(7) : "";
    bool more = read_line(f, &line);
    // Passes over lines of other kinds before the first known label.
    while (more && !starts(line, "TEXT: ") && !starts(line, "SUBTOPIC: ") && !starts(line, "SEEALSO: "))
        more = read_line(f, &line);
    // text, then sub-topics, then see-also lines; another kind of line ends the topic
    std::vector<std::string> subtopicLines, seealsoLines;
    for (; more && starts(line, "TEXT: "); more = read_line(f, &line))
        topic->text.push_back(line.substr(6));
    for (; more && starts(line, "SUBTOPIC: "); more = read_line(f, &line))
        subtopicLines.push_back(line.substr(10));
    for (; more && starts(line, "SEEALSO: "); more = read_line(f, &line))
        seealsoLines.push_back(line.substr(9));
    // Links are resolved only after all lines of the topic have been read: ft_helpreadlinks seeks
    // in the same open file, which would spoil the reading loops above.
    for (const std::string &l : subtopicLines)
        ft_helpreadlinks(b, l, &topic->subtopics);
    for (const std::string &l : seealsoLines)
        ft_helpreadlinks(b, l, &topic->seealso);
    auto byTitle = [](const HelpLink &x, const HelpLink &y) { return x.title < y.title; };
    // Sorted here, before display, because the numbers the user types are positions in these
    // vectors.
    std::stable_sort(topic->subtopics.begin(), topic->subtopics.end(), byTitle);
    std::stable_sort(topic->seealso.begin(), topic->seealso.end(), byTitle);
    return topic;
}

// Overstrike pairs: ESC and the next character go; "_" and a backspace go, the next one stays.
std::string ft_helpputline(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\033') {
            // Together with the loop's own step this passes over both characters of the pair. For
            // "_", backspace, "A" only "A" is kept.
            i++;
            continue;
        }
        if (text[i] == '_' && i + 1 < text.size() && text[i + 1] == '\b') {
            i++;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// Prints links in columns, numbered from first + 1. links must not be empty, or the column count
// becomes 0 and is divided by; ft_helpshowtext checks this before it calls.
void ft_helplist(const Browser &b, const std::vector<HelpLink> &links, int first)
{
    size_t longest = 0;
    for (const HelpLink &l : links)
        longest = std::max(longest, l.title.size());
    // The 5 extra characters are the two-digit number, ")", a blank after it and one behind the
    // title. With a longest title of 20 a cell is 25 wide, and a width of 72 takes 2 columns.
    int cellWidth = int(longest) + 5;
    int columns = b.width / cellWidth;
    if (columns == 0) {
        StreamPrintf(OutputStream, "Help, button too big!!\n");
        return;
    }
    columns = std::min(columns, int(links.size()));
    int columnWidth = b.width / columns;
    // Rounds up, so 7 links in 2 columns need 4 rows.
    int rows = (int(links.size()) + columns - 1) / columns;
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < columns; c++) {
            // Numbers run down the columns: with 4 rows, the second cell of the first row is link
            // 4, shown as 5 when first is 0. The test below leaves out cells past the end.
            int i = c * rows + r;
            if (i < int(links.size()))
                StreamPrintf(OutputStream, "%2d) %-*s ", first + i + 1, columnWidth - 5, links[size_t(i)].title.c_str());
        }
        StreamPrintf(OutputStream, "\n");
    }
}

void ft_helpshowtext(const Browser &b, const HelpTopic &topic)
{
    StreamPrintf(OutputStream, "\n\t%s\n", topic.title.c_str());
    for (const std::string &line : topic.text)
        StreamPrintf(OutputStream, "%s\n", ft_helpputline(line).c_str());
    if (!topic.subtopics.empty()) {
        StreamPrintf(OutputStream, "\tSub-Topics:\n\n");
        ft_helplist(b, topic.subtopics, 0);
    }
    if (!topic.seealso.empty()) {
        StreamPrintf(OutputStream, "\n\tSee Also:\n\n");
        // The numbers go on after the sub-topics, and ft_helpprompt counts in the same way.
        ft_helplist(b, topic.seealso, int(topic.subtopics.size()));
    }
    StreamPrintf(OutputStream, "\n");
}

enum class Choice { Back, Quit, Link };

// Asks until an answer leaves the topic; help, reprint and bad input stay in the loop. chosen is
// set only for Choice::Link. A letter command is known by its first character alone.
Choice ft_helpprompt(const Browser &b, const HelpTopic &topic, HelpPlace *chosen)
{
    while (true) {
        StreamPrintf(OutputStream, "Selection (`?' for help): ");
        std::fflush(OutputStream);
        FILE *in = InputStream ? InputStream : stdin;
        char buffer[MAX_LINE + 2];
        if (!std::fgets(buffer, sizeof buffer, in)) {
            // Clears the end-of-file state so that the stream can be read again after the browser
            // has quit.
            std::clearerr(in);
            return Choice::Quit;
        }
        const char *s = buffer;
        while (*s == ' ' || *s == '\t')
            s++;
        if (*s == '\n' || *s == '\r' || *s == 'p' || *s == '\0')
            return Choice::Back;
        if (*s == 'q')
            return Choice::Quit;
        if (*s == '?') {
            StreamPrintf(OutputStream,
                         "\nType the number of a sub-topic or see also, or one of:\n"
                         "\tr\tReprint the current topic\n\tp or CR\tReturn to the previous topic\n"
                         "\tq\tQuit help\n\t?\tPrint this message\n\n");
            continue;
        }
        if (*s == 'r') {
            ft_helpshowtext(b, topic);
            continue;
        }
        int n = std::atoi(s);
        if (n > 0) {
            // Sub-topics come first, then see-also links. With 3 sub-topics, the answer 4 gives
            // index 3, which is past them and becomes see-also 0.
            size_t index = size_t(n - 1);
            if (index < topic.subtopics.size()) {
                *chosen = topic.subtopics[index].place;
                return Choice::Link;
            }
            index -= topic.subtopics.size();
            if (index < topic.seealso.size()) {
                *chosen = topic.seealso[index].place;
                return Choice::Link;
            }
            StreamPrintf(OutputStream, "Bad choice.\n");
            continue;
        }
        StreamPrintf(OutputStream, "Invalid command\n");
    }
}

// Shows a topic and walks the links chosen from it; going back from it returns.
void ft_helpdisplay(Browser &b, std::unique_ptr<HelpTopic> first)
{
    // A stack of the topics on the way here, with the one on screen last. A topic reached twice is
    // read and stored twice.
    std::vector<std::unique_ptr<HelpTopic>> path;
    path.push_back(std::move(first));
    ft_helpshowtext(b, *path.back());
    while (!path.empty()) {
        HelpPlace chosen;
        switch (ft_helpprompt(b, *path.back(), &chosen)) {
        case Choice::Quit:
            return;
        case Choice::Back:
            path.pop_back();
            // Leaving the first topic empties the stack and ends the loop; otherwise the topic
            // below is shown again.
            if (!path.empty())
                ft_helpshowtext(b, *path.back());
            break;
        case Choice::Link: {
            std::unique_ptr<HelpTopic> next = ft_helpreadtopic(b, chosen);
            if (!next) {
                StreamPrintf(ErrorStream, "Internal error: bad link\n");
                // Leaves only the switch: the current topic stays on the stack and its prompt
                // comes again.
                break;
            }
            path.push_back(std::move(next));
            ft_helpshowtext(b, *path.back());
            break;
        }
        }
    }
}

// Shows the subjects one after another with one shared Browser; quitting a topic goes on with the
// next subject. Without subjects it shows "main".
void browse(const std::vector<std::string> &directories, int width, WordList *subjects)
{
    Browser b;
    b.directories = directories;
    b.width = width;
    auto show = [&b](const std::string &subject, const char *missing) {
        HelpPlace place;
        if (!ft_helpfind(b, subject, &place)) {
            if (!place.file.empty())
                return;  // found, but its text file would not open: said so already
            // A noted folder means that some index was opened, so only the subject is unknown.
            // Otherwise the user is told how to point to the files.
            if (!b.folders.empty())
                StreamPrintf(ErrorStream, missing, subject.c_str());
            else
                StreamPrintf(ErrorStream, "Error: no help files found: set helppath to their folder\n");
            return;
        }
        std::unique_ptr<HelpTopic> topic = ft_helpreadtopic(b, place);
        if (!topic) {
            StreamPrintf(ErrorStream, "Error: can't read topic\n");
            return;
        }
        ft_helpdisplay(b, std::move(topic));
    };
    if (!subjects) {
        show("main", "Error: no main topic\n");
        return;
    }
    for (WordList *w = subjects; w; w = w->next)
        show(w->word ? w->word : "", "Error: No such topic: %s\n");
}

// The folders of the database: "helppath" when set, then the program's own folder.
std::vector<std::string> help_directories()
{
    std::vector<std::string> directories;
    char text[512];
    if (cp_getvar("helppath", VAR_STRING, text, sizeof text)) {
        char *expanded = cp_tildexpand(text);
        // Falls back to the text as set when the expansion returns nothing.
        directories.push_back(expanded ? expanded : text);
        vtmem_free(&expanded);
    }
    // The current folder stands in while ft_program_dir is empty.
    directories.push_back(ft_program_dir.empty() ? "." : ft_program_dir);
    return directories;
}

// ---- the database writer ----

const char *const GROUP_NAMES[] = {"Help", "Output", "Analysis", "Simulation", "Vectors", "Circuit", "Loops", "IPC"};

// Adds one fixed-size record in the form that ft_helpindex reads. The zero padding is part of the
// key, and a subject of 64 bytes or more fills the field without a closing zero.
void put_record(std::string &index, const std::string &subject, uint32_t offset)
{
    char record[RECORD_BYTES] = {};
    std::memcpy(record, subject.data(), std::min(subject.size(), SUBJECT_BYTES));
    // Writes the low byte first by shifting, so the file does not depend on the machine's byte
    // order: 528 becomes 10 02 00 00 in hex.
    for (int i = 0; i < 4; i++)
        record[64 + i] = static_cast<char>((offset >> (8 * i)) & 0xff);
    index.append(record, RECORD_BYTES);
}

void put_links(std::string &text, const char *label, const std::vector<std::string> &subjects)
{
    // a few pairs to a line keeps every line well inside the reader's limit
    for (size_t i = 0; i < subjects.size(); i += 6) {
        text += label;
        // Takes at most 6 subjects, so 8 of them give one line of 6 and one of 2, each line with
        // its own label.
        for (size_t j = i; j < subjects.size() && j < i + 6; j++)
            text += (j > i ? " vexnor:" : "vexnor:") + subjects[j];
        text += "\n";
    }
}

void put_topic(std::string &text, std::string &index, const std::string &subject, const std::string &title,
               const std::vector<std::string> &lines, const std::vector<std::string> &subtopics,
               const std::vector<std::string> &seealso)
{
    // Must run before the text grows: its present size is the offset at which the SUBJECT line
    // will start.
    put_record(index, subject, uint32_t(text.size()));
    text += "SUBJECT: " + subject + "\n";
    text += "TITLE: " + title + "\n";
    // The label takes 6 characters, so cutting at 505 keeps the line within the reader's 511.
    for (const std::string &l : lines)
        text += "TEXT: " + l.substr(0, MAX_LINE - 6) + "\n";
    // The order text, sub-topics, see-also is what ft_helpreadtopic expects; lines in another
    // order would end its reading early.
    put_links(text, "SUBTOPIC: ", subtopics);
    put_links(text, "SEEALSO: ", seealso);
    text += "END: \n";
}

std::string with_name(const char *text)
{
    std::string out = text ? text : "";
    for (size_t at; (at = out.find("%s")) != std::string::npos;)
        out.replace(at, 2, cp_programname());
    return out;
}

}  // namespace

void com_oldhelp(WordList *args)
{
    // Three cases follow: words are looked up one by one, "all" lists the rows that have a usage
    // text, and no words list only the major ones among them.
    bool all = args && args->word && !std::strcmp(args->word, "all");
    cp_outinit();
    if (args && !all) {
        for (WordList *w = args; w; w = w->next) {
            const char *name = w->word ? w->word : "";
            WordList *word = cp_wlsingle(name);
            WordList *alias = nullptr;
            if (const CommandEntry *row = cp_findcommand(name)) {
                // A command comes before an alias of the same name.
                print_row(row);
            } else if ((alias = cp_aliasonce(word)) != nullptr) {
                StreamPrintf(OutputStream, "%s is aliased to ", name);
                cp_wlprint(alias, OutputStream);
                StreamPrintf(OutputStream, "\n");
            } else {
                StreamPrintf(OutputStream, "Sorry, no help for %s.\n", name);
            }
            cp_wlfree(alias);
            cp_wlfree(word);
        }
    } else {
        print_intro(!all);
        for (const CommandEntry *row : sorted_rows()) {
            if (!row->usage || !*row->usage || (!all && !row->major))
                continue;
            print_row(row);
        }
    }
    StreamPrintf(OutputStream, "\n");
}

void com_newhelp(WordList *args)
{
    if (args) {
        com_oldhelp(args);
        return;
    }
    cp_outinit();
    char level[64] = "";
    cp_getvar("level", VAR_STRING, level, sizeof level);
    // Only the first letter counts: "a" gives 4, "i" gives 2, and anything else, also an unset
    // level, gives 1.
    int lvl = level[0] == 'a' ? 4 : level[0] == 'i' ? 2 : 1;
    int plots = 0;
    for (Plot *p = plot_list; p; p = p->next)
        plots++;
    // The "with plots" state needs at least two plots in the list; a single one counts as none.
    int plotState = plots > 1 ? CP_HELP_WITH_PLOTS : CP_HELP_WITHOUT_PLOTS;
    print_intro(true);
    for (const CommandEntry *row : sorted_rows()) {
        // The level sets an upper bound on the mask, so a higher level lists more rows.
        if (row->envMask >= lvl * CP_HELP_INTERMEDIATE)
            continue;
        // A row without plot-state bits is listed in both states; one that has them must match the
        // present state.
        if ((row->envMask & CP_HELP_PLOT_STATES) && !(row->envMask & CP_HELP_PLOT_STATES & plotState))
            continue;
        if (!row->usage || !*row->usage)
            continue;
        print_row(row);
    }
    StreamPrintf(OutputStream, "\n");
}

void com_help(WordList *args)
{
    char style[64];
    // The style is only checked for a known name; the text browser makes no other use of it.
    if (cp_getvar("helpbuttonstyle", VAR_STRING, style, sizeof style) && std::strcmp(style, "left") != 0 &&
        std::strcmp(style, "center") != 0 && std::strcmp(style, "unif") != 0)
        StreamPrintf(ErrorStream, "Warning: no such button style %s\n", style);
    double width = 72;
    // Sets the default again in case the failed lookup has written to width.
    if (!cp_getvar("width", VAR_REAL, &width, sizeof width))
        width = 72;
    browse(help_directories(), static_cast<int>(width), args);
}

void ft_helpbrowser(const char *directory, WordList *subjects)
{
    // Unlike com_help, this looks in the one given folder only and keeps to a width of 72.
    browse({directory ? directory : "."}, 72, subjects);
}

// Builds text and index in memory first, as main, then the groups, then the commands, and writes
// both files afterwards. Returns 1 as soon as a file cannot be opened or fully written.
int ft_helpwrite(const char *directory)
{
    std::string text, index;
    // The 8 must agree with the entries of GROUP_NAMES and with the range tests on row->group,
    // since the group number indexes both.
    std::vector<std::vector<std::string>> groups(8);
    std::vector<const CommandEntry *> rows = sorted_rows();
    for (const CommandEntry *row : rows)
        if (row->group >= 0 && row->group < 8)
            groups[size_t(row->group)].push_back(row->name);
    std::vector<std::string> groupSubjects;
    // Groups without commands are left out here and in the loop that writes the group topics; the
    // two tests must agree, or "main" would link to a subject that does not exist.
    for (size_t g = 0; g < groups.size(); g++)
        if (!groups[g].empty())
            groupSubjects.push_back(GROUP_NAMES[g]);
    put_topic(text, index, "main", std::string(cp_programname()) + " commands",
              {"Type a number to read about a group of commands; \"help command\" shows one command."},
              groupSubjects, {});
    for (size_t g = 0; g < groups.size(); g++)
        if (!groups[g].empty())
            put_topic(text, index, GROUP_NAMES[g], std::string(GROUP_NAMES[g]) + " commands", {}, groups[g], {});
    for (const CommandEntry *row : rows) {
        std::vector<std::string> lines = {with_name(row->description), "", "Usage: " + usage_of(row)};
        std::string example = row->example ? row->example : "";
        if (!example.empty()) {
            lines.push_back("Example:");
            // Splits the example at CR LF and indents the parts. "a\r\nb" gives two lines; an
            // example ending in CR LF gives a last line of blanks, because at may equal the size.
            for (size_t at = 0; at <= example.size();) {
                size_t end = example.find("\r\n", at);
                lines.push_back("    " + example.substr(at, end == std::string::npos ? std::string::npos : end - at));
                if (end == std::string::npos)
                    break;
                at = end + 2;
            }
        }
        std::vector<std::string> seealso;
        // Leads back from the command to its group; a row outside the 8 groups gets no link.
        if (row->group >= 0 && row->group < 8)
            seealso.push_back(GROUP_NAMES[row->group]);
        put_topic(text, index, row->name, std::string(row->name) + ": " + with_name(row->description), lines, {},
                  seealso);
    }
    for (const char *extension : {".txt", ".idx"}) {
        std::string path = (std::filesystem::path(directory) / (std::string("vexnor") + extension)).string();
        // Binary mode keeps newlines as single bytes; a translation to CR LF would shift the text
        // away from the offsets in the index.
        FILE *f = std::fopen(path.c_str(), "wb");
        if (!f) {
            report_open_failure(path);
            return 1;
        }
        const std::string &data = extension[1] == 't' ? text : index;
        bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
        // fclose stands first so that the file is closed even after a short write, and a failure
        // to flush the last bytes counts as an error too.
        ok = std::fclose(f) == 0 && ok;
        if (!ok)
            return 1;
    }
    return 0;
}
