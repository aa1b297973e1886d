// Simulation Control's logic without windows: the kept analysis cards and recorded jobs, the
// radio codes, the run-control buttons, the script's lines and its 'end' balance, and the
// layout of the Script Atoms menu. The dialog itself is in shell/win32/.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct AnalysisJob;
struct CommandEntry;
struct Task;

// The radios 102..108 are the analysis letters 'f'..'l'.
enum : int { SIMCTRL_RADIO_AC = 'f', SIMCTRL_RADIO_DC, SIMCTRL_RADIO_OP, SIMCTRL_RADIO_TRAN,
             SIMCTRL_RADIO_NOISE, SIMCTRL_RADIO_DISTO, SIMCTRL_RADIO_SENS };
constexpr int SIMCTRL_JOB_FIRST = 100, SIMCTRL_JOB_SLOTS = 30;

// Run-control words of the window (the kernel's stop test and the output channel read
// stopRequest and pauseState; these belong to the window alone).
struct SimCtrlWords {
    int32_t scriptRunning = 0;
    int32_t abortScript = 0;
    int32_t lastStarted = 0;  // the letter Start ran last
    int32_t savedRadio = 0;
};
extern SimCtrlWords simCtrl;

// ---- cards and jobs ----
// The deck reader hands every dot card over (base/shellsvc.h); the analysis cards are kept.
void SimCtrlKeepAnalysisCard(const char *cardText);
// 1 for a task or job recorded here: the kernel does not free it.
int SimCtrlIsAnalysisTask(Task *task);
const char *SimCtrlKeptCard(int letter);  // the card without its '.', or none
void SimCtrlForgetCards();
// Jobs by letter (100..129), each with the circuit it belongs to: a job of another circuit
// (an earlier deck) is never handed out.
void SimCtrlRecordJob(int letter, AnalysisJob *job, const void *circuit);
AnalysisJob *SimCtrlRecordedJob(int letter, const void *circuit);
// The command line Start runs for a letter: the kept card, "op" for 'h', empty without a card.
std::string SimCtrlStartLine(int letter);

// ---- radios ----
int SimCtrlRadioOfType(int liveType);             // 1 AC, 2 DC, 4 TRAN, 7, 8, 9; else OP
int SimCtrlRadioOfName(const char *plotTypeName); // by prefix; 0 for other names
const char *SimCtrlAnalysisName(int radio);       // "ac" ... "sens"; none for others

// ---- buttons (the window reads the run state and pumps) ----
void SimCtrlPressPause(bool runInProgress);
void SimCtrlPressAbort(bool runInProgress);
// Resume: a listing held by the pause goes on; else the interrupted analysis is resumed.
void SimCtrlPressResume(void (*resumeCommand)());

// ---- scripts ----
// The lines a script runs: up to the first empty line or one over 254 characters, each cut at
// a carriage return and lower-cased.
std::vector<std::string> SimCtrlScriptLines(const char *text);
// Ends minus openings of the control blocks ("end" against while, repeat, dowhile, foreach,
// if), each counted once a line as a whole word; the scan stops once the ends are ahead.
int SimCtrlScriptBalance(const char *text);
const char *SimCtrlBalanceMessage(int balance);  // none when balanced
// Runs the lines through the command loop until one sets abortScript; returns the lines run.
int SimCtrlRunScriptLines(const char *text, void (*runLine)(const char *line));

// ---- Script Atoms ----
constexpr int SCRIPT_ATOM_GROUPS = 7;
constexpr int SCRIPT_ATOM_FIRST_ID = 10000;
extern const char *const scriptAtomGroupNames[SCRIPT_ATOM_GROUPS];
struct ScriptAtom {
    std::string name;
    int id;  // SCRIPT_ATOM_FIRST_ID + the command's row
};
// The commands of groups 1..7 (usage not beginning '!') in ascending order of name, and the
// number of rows of the table (ids of rows left out still count).
std::vector<std::vector<ScriptAtom>> ScriptAtomGroups(const CommandEntry *table, int *rows);
// The row a menu id opens Script Help for, or -1.
int ScriptAtomRow(int menuId, int rows);
// What Script Help shows of a row: purpose, syntax, example and the edit line "name ".
struct ScriptHelpText {
    std::string purpose, syntax, example, edit;
};
ScriptHelpText ScriptHelpOf(const CommandEntry &row);
