// Simulation Control's logic without windows (simctrl.h).
#include "shell/simctrl.h"

#include <cctype>
#include <cstring>

#include "base/shellsvc.h"
#include "frontend/cpcommands.h"
#include "kernel/cktdefs.h"
#include "shell/idlestep.h"

// Keeps what Simulation Control remembers between calls, and works out what its buttons, scripts
// and menu need. Cards are stored as the deck is read and later looked up by letter to give Start
// its command line; jobs are stored by letter with their circuit and come back only for that
// circuit. SimCtrlForgetCards empties both stores. The buttons mostly just set shared flags:
// stopRequest and pauseState for the running analysis, and simCtrl.abortScript, which the script
// loop tests after each line. Balance check and script run split the text with the same function,
// so they see the same lines.
SimCtrlWords simCtrl;

namespace {

// The analyses whose cards Start runs again and whose plots the radios follow.
const AnalysisType *followed(int index)
{
    const AnalysisType *a = index >= 0 && index < CKT_ANALYSIS_COUNT ? ckt_analyses[index] : nullptr;
    return ckt_analysis_followed(a) ? a : nullptr;
}

// The last card of each followed analysis, without its dot.
std::string keptCards[CKT_ANALYSIS_COUNT];

// The circuit serves only as an identity to compare and is never dereferenced. The job is not
// owned: clearing or overwriting a slot frees nothing.
struct RecordedJob {
    AnalysisJob *job;
    const void *circuit;
};
RecordedJob recordedJobs[SIMCTRL_JOB_SLOTS] = {};

bool word_char(char c)
{
    // Only letters and digits make up a word, so "end" in "end_1" still counts as one.
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// The first occurrence of the keyword in the line that stands as a word.
bool has_word(const std::string &line, const char *keyword)
{
    size_t n = std::strlen(keyword);
    // After a hit inside a longer word the search goes on one character further: in "append end"
    // the first "end" is passed over and the second one counts.
    for (size_t at = line.find(keyword); at != std::string::npos; at = line.find(keyword, at + 1)) {
        bool before = at > 0 && word_char(line[at - 1]);
        bool after = at + n < line.size() && word_char(line[at + n]);
        if (!before && !after)
            return true;
    }
    return false;
}

}  // namespace

void SimCtrlKeepAnalysisCard(const char *text)
{
    if (!text)
        return;
    for (int i = 0; i < CKT_ANALYSIS_COUNT; i++) {
        const AnalysisType *a = followed(i);
        // The comparison is by prefix and in exact case, and the first matching table entry takes
        // the card. A later card of the same analysis replaces the earlier one.
        if (a && a->card && text[0] == '.' && std::strncmp(text + 1, a->card, std::strlen(a->card)) == 0) {
            keptCards[i] = text + 1;
            return;
        }
    }
}

// The pointer leads into the stored string, so it holds only until that card is replaced or the
// cards are forgotten.
const char *SimCtrlKeptCard(int letter)
{
    for (int i = 0; i < CKT_ANALYSIS_COUNT; i++)
        if (const AnalysisType *a = followed(i); a && a->letter == letter)
            return keptCards[i].empty() ? nullptr : keptCards[i].c_str();
    return nullptr;
}

void SimCtrlForgetCards()
{
    for (std::string &card : keptCards)
        card.clear();
    for (RecordedJob &j : recordedJobs)
        j = RecordedJob{};
}

void SimCtrlRecordJob(int letter, AnalysisJob *job, const void *circuit)
{
    // Letters outside 100..129 are dropped silently; 'i' (105) goes to slot 5.
    if (letter >= SIMCTRL_JOB_FIRST && letter < SIMCTRL_JOB_FIRST + SIMCTRL_JOB_SLOTS)
        recordedJobs[letter - SIMCTRL_JOB_FIRST] = RecordedJob{job, circuit};
}

AnalysisJob *SimCtrlRecordedJob(int letter, const void *circuit)
{
    if (letter < SIMCTRL_JOB_FIRST || letter >= SIMCTRL_JOB_FIRST + SIMCTRL_JOB_SLOTS)
        return nullptr;
    const RecordedJob &r = recordedJobs[letter - SIMCTRL_JOB_FIRST];
    return r.circuit == circuit ? r.job : nullptr;
}

int SimCtrlIsAnalysisTask(Task *task)
{
    if (!task)
        return 0;
    // Only addresses are compared, so a task pointer is never read through here. Empty slots are
    // skipped.
    for (const RecordedJob &j : recordedJobs)
        if (j.job && reinterpret_cast<void *>(j.job) == reinterpret_cast<void *>(task))
            return 1;
    return 0;
}

std::string SimCtrlStartLine(int letter)
{
    if (letter == SIMCTRL_RADIO_OP || letter == 0)
        return "op";
    const char *card = SimCtrlKeptCard(letter);
    return card ? card : "";
}

int SimCtrlRadioOfType(int type)
{
    const AnalysisType *a = followed(type);
    return a ? a->letter : SIMCTRL_RADIO_OP;
}

int SimCtrlRadioOfName(const char *name)
{
    // A prefix is enough, so a name such as "tran3" finds a plotType of "tran". Where several
    // would fit, table order decides.
    for (const AnalysisType *a : ckt_analyses)
        if (name && a && a->letter && a->plotType && std::strncmp(name, a->plotType, std::strlen(a->plotType)) == 0)
            return a->letter;
    return 0;
}

const char *SimCtrlAnalysisName(int radio)
{
    for (const AnalysisType *a : ckt_analyses)
        if (a && a->letter && a->letter == radio)
            return a->plotType;
    return nullptr;
}

void SimCtrlPressPause(bool runInProgress)
{
    if (runInProgress)
        stopRequest = 1;
    pauseState = 1;
}

void SimCtrlPressAbort(bool runInProgress)
{
    stopRequest = 1;
    if (runInProgress)
        pauseState = -1;
    // The flag is raised only while a script runs; otherwise it would linger and end the next
    // script after its first line.
    if (simCtrl.scriptRunning)
        simCtrl.abortScript = 1;
}

void SimCtrlPressResume(void (*resumeCommand)())
{
    // A listing held by the pause needs only the pause lifted; the resume command must not run as
    // well.
    if (listingActive) {
        pauseState = 0;
        return;
    }
    // The mark stands only while resumeCommand runs, so the command has to do its resuming before
    // it returns.
    idle.resuming = 1;
    if (resumeCommand)
        resumeCommand();
    idle.resuming = 0;
}

std::vector<std::string> SimCtrlScriptLines(const char *text)
{
    std::vector<std::string> lines;
    for (const char *p = text ? text : ""; *p;) {
        const char *end = std::strchr(p, '\n');
        size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
        std::string line(p, n);
        // Cutting at the carriage return takes care of CRLF text; a line holding nothing else
        // becomes empty and so ends the script.
        if (size_t cr = line.find('\r'); cr != std::string::npos)
            line.resize(cr);
        if (line.empty() || line.size() > 254)
            break;
        // Lower case is what lets has_word, which compares exactly, find the control keywords.
        for (char &c : line)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        lines.push_back(line);
        if (!end)
            break;
        p = end + 1;
    }
    return lines;
}

int SimCtrlScriptBalance(const char *text)
{
    static const char *const openings[] = {"while", "repeat", "dowhile", "foreach", "if"};
    int ends = 0, opened = 0;
    for (const std::string &line : SimCtrlScriptLines(text)) {
        if (has_word(line, "end"))
            ends++;
        for (const char *k : openings)
            if (has_word(line, k))
                opened++;
        // Stopping here keeps a later opening from making up for an 'end' that came too early:
        // "end" followed by "if a" gives 1, not 0.
        if (ends > opened)
            break;
    }
    return ends - opened;
}

const char *SimCtrlBalanceMessage(int balance)
{
    if (balance < 0)
        return "There is a missing 'end' statement in the script.";
    if (balance > 0)
        return "There is an extra 'end' statement in the script.";
    return nullptr;
}

int SimCtrlRunScriptLines(const char *text, void (*runLine)(const char *line))
{
    int run = 0;
    for (const std::string &line : SimCtrlScriptLines(text)) {
        runLine(line.c_str());
        run++;
        // The request is used up here so that it does not reach the next script. The line during
        // which it was raised is still counted.
        if (simCtrl.abortScript) {
            simCtrl.abortScript = 0;
            break;
        }
    }
    return run;
}

const char *const scriptAtomGroupNames[SCRIPT_ATOM_GROUPS] = {
    "Output", "Analysis", "Simulation", "Vectors", "Circuit", "Loops", "IPC"};

std::vector<std::vector<ScriptAtom>> ScriptAtomGroups(const CommandEntry *table, int *rows)
{
    std::vector<std::vector<ScriptAtom>> groups(SCRIPT_ATOM_GROUPS);
    int row = 0;
    for (; table && table[row].name; ++row) {
        const CommandEntry &c = table[row];
        if (c.group < 1 || c.group > SCRIPT_ATOM_GROUPS || (c.usage && c.usage[0] == '!'))
            continue;
        std::vector<ScriptAtom> &g = groups[static_cast<size_t>(c.group - 1)];
        // before the first item that compares greater, reading at most 29 characters of it
        size_t at = 0;
        // Going past equal names keeps commands that agree in their first 29 characters in table
        // order.
        while (at < g.size() && std::strncmp(g[at].name.c_str(), c.name, 29) <= 0)
            at++;
        g.insert(g.begin() + static_cast<long>(at), ScriptAtom{c.name, SCRIPT_ATOM_FIRST_ID + row});
    }
    if (rows)
        *rows = row;
    return groups;
}

int ScriptAtomRow(int menuId, int rows)
{
    // With 40 rows, id 10039 gives row 39, while 10040 gives -1.
    return menuId >= SCRIPT_ATOM_FIRST_ID && menuId < SCRIPT_ATOM_FIRST_ID + rows
               ? menuId - SCRIPT_ATOM_FIRST_ID : -1;
}

ScriptHelpText ScriptHelpOf(const CommandEntry &row)
{
    ScriptHelpText t;
    // Null columns become empty strings, because a std::string must not be built from a null
    // pointer.
    t.purpose = row.description ? row.description : "";
    t.syntax = row.usage ? row.usage : "";
    t.example = row.example ? row.example : "";
    t.edit = std::string(row.name ? row.name : "") + " ";
    return t;
}
