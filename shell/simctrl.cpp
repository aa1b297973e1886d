// Simulation Control's logic without windows (simctrl.h).
#include "shell/simctrl.h"

#include <cctype>
#include <cstring>

#include "base/shellsvc.h"
#include "frontend/cpcommands.h"
#include "shell/idlestep.h"

SimCtrlWords simCtrl;

namespace {

struct KeptCard {
    const char *dotName;
    int letter;
    std::string text;
};
KeptCard keptCards[] = {{".ac", 'f', {}},    {".dc", 'g', {}},    {".tran", 'i', {}},
                        {".noise", 'j', {}}, {".disto", 'k', {}}, {".sens", 'l', {}}};

struct RecordedJob {
    AnalysisJob *job;
    const void *circuit;
};
RecordedJob recordedJobs[SIMCTRL_JOB_SLOTS] = {};

bool word_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// The first occurrence of the keyword in the line that stands as a word.
bool has_word(const std::string &line, const char *keyword)
{
    size_t n = std::strlen(keyword);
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
    for (KeptCard &k : keptCards) {
        size_t n = std::strlen(k.dotName);
        if (std::strncmp(text, k.dotName, n) == 0) {
            k.text = text + 1;
            return;
        }
    }
}

const char *SimCtrlKeptCard(int letter)
{
    for (const KeptCard &k : keptCards)
        if (k.letter == letter)
            return k.text.empty() ? nullptr : k.text.c_str();
    return nullptr;
}

void SimCtrlForgetCards()
{
    for (KeptCard &k : keptCards)
        k.text.clear();
    for (RecordedJob &j : recordedJobs)
        j = RecordedJob{};
}

void SimCtrlRecordJob(int letter, AnalysisJob *job, const void *circuit)
{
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
    switch (type) {
    case 1: return SIMCTRL_RADIO_AC;
    case 2: return SIMCTRL_RADIO_DC;
    case 4: return SIMCTRL_RADIO_TRAN;
    case 7: return SIMCTRL_RADIO_DISTO;
    case 8: return SIMCTRL_RADIO_NOISE;
    case 9: return SIMCTRL_RADIO_SENS;
    default: return SIMCTRL_RADIO_OP;
    }
}

namespace {
struct RadioName { int radio; const char *name; };
const RadioName radioNames[] = {{SIMCTRL_RADIO_AC, "ac"},     {SIMCTRL_RADIO_DC, "dc"},
                                {SIMCTRL_RADIO_TRAN, "tran"}, {SIMCTRL_RADIO_OP, "op"},
                                {SIMCTRL_RADIO_NOISE, "noise"}, {SIMCTRL_RADIO_DISTO, "disto"},
                                {SIMCTRL_RADIO_SENS, "sens"}};
}  // namespace

int SimCtrlRadioOfName(const char *name)
{
    for (const RadioName &r : radioNames)
        if (name && std::strncmp(name, r.name, std::strlen(r.name)) == 0)
            return r.radio;
    return 0;
}

const char *SimCtrlAnalysisName(int radio)
{
    for (const RadioName &r : radioNames)
        if (r.radio == radio)
            return r.name;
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
    if (simCtrl.scriptRunning)
        simCtrl.abortScript = 1;
}

void SimCtrlPressResume(void (*resumeCommand)())
{
    if (listingActive) {
        pauseState = 0;
        return;
    }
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
        if (size_t cr = line.find('\r'); cr != std::string::npos)
            line.resize(cr);
        if (line.empty() || line.size() > 254)
            break;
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
    return menuId >= SCRIPT_ATOM_FIRST_ID && menuId < SCRIPT_ATOM_FIRST_ID + rows
               ? menuId - SCRIPT_ATOM_FIRST_ID : -1;
}

ScriptHelpText ScriptHelpOf(const CommandEntry &row)
{
    ScriptHelpText t;
    t.purpose = row.description ? row.description : "";
    t.syntax = row.usage ? row.usage : "";
    t.example = row.example ? row.example : "";
    t.edit = std::string(row.name ? row.name : "") + " ";
    return t;
}
