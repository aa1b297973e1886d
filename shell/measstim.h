// The logic of the Measurements, Control Vector and Stimulus windows without windows: the
// inquiries a Measurements window lists and the selection lines they come from, the Copy text,
// the dial's buttons and steps, the step size and its decade ruler, and the applying of a value.
// The windows themselves are in shell/win32/.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- Measurements ----
constexpr size_t MEAS_VECTOR_VALUE_BYTES = 32;
constexpr size_t MEAS_PARAM_VALUE_BYTES = 16;

struct MeasInquiry {
    int32_t kind = 0;           // 0 vector or node, 1 part or model parameter
    std::string name;           // shown on the left
    std::vector<char> value;    // the value buffer: 32 bytes for kind 0, 16 for kind 1
    std::string partName;       // kind 1
    std::string typeText;       // kind 1: the type word
    std::string exprText;       // kind 0: the node number; kind 1: the parameter id
    const char *valueText() const { return value.data(); }
};

// One inquiry from a selection line ("name ...^expr" or "part[param] ...#id,type"); false, and
// nothing added, for a line that is neither.
bool MeasParseSelection(std::vector<MeasInquiry> &list, const char *line);
// The selection line of an inquiry: "%-55s^%s" or "%-32s#%s,%s".
std::string MeasSelectionLine(const MeasInquiry &inquiry);
// "%-32s#%s" of a part, a parameter row's keyword (1 to 15 characters) and the row's text from
// its '#' (2 to 32 characters); empty when the row does not fit.
std::string MeasParamSelection(const char *part, const char *row);
size_t MeasLongestName(const std::vector<MeasInquiry> &list);
// The clipboard text: each name, blanks to the longest name plus one, "= value\r\n".
std::string MeasCopyText(const std::vector<MeasInquiry> &list);
// Refresh the values of one kind; the number of inquiries of that kind.
int MeasQueryParams(std::vector<MeasInquiry> &list);
int MeasQueryVectors(std::vector<MeasInquiry> &list);
// Packs selection lines as the dialog's init record carries them: each ended by a zero byte.
std::string MeasPackLines(const std::vector<std::string> &lines);
std::vector<std::string> MeasUnpackLines(const char *packed, int count);

// ---- the pickers' keyboard ----
// Tab moves the active list along the lists and then off them (0); Shift+Tab goes back.
int PickerNextList(const int *lists, int count, int active, bool back);
// The arrow keys move a list's choice with wrap-around; -1 (none chosen) goes to an end.
int PickerWrapIndex(int index, int count, bool up);

// ---- the dial of the Control Vector and Stimulus windows ----
constexpr int STIM_DIAL_BUTTONS = 11;
constexpr int STIM_RANGE_BUTTON = 111;
constexpr int STIM_CELL_WIDTH = 16, STIM_CELL_HEIGHT = 22;
constexpr int STIM_REPEAT_MS = 150;
// The buttons' control ids from left to right, and the steps each adds (0 for the range toggle).
extern const int stimDialIds[STIM_DIAL_BUTTONS];
int StimDialMultiple(int id);
int StimDialIndex(int id);  // column of the bitmap; -1 for another id

// The first step size of a value: 0.0001 times the value's leading decade (0.00001 for 0).
double StimStepSize(double value);
// The value text stepped by delta, formatted with three more digits; false for a text that is
// no number.
bool StimStepText(const char *text, double delta, std::string *out);
// The step size's decade for the ruler's marker (floor of log10, kept from slipping below a
// power of ten by rounding).
int StimStepDecade(double step);
constexpr double STIM_STEP_MIN = 1e-20, STIM_STEP_MAX = 1e16;
constexpr int STIM_RULER_TICKS = 41, STIM_TICK_GAP = 4;
// A drag from originX to x: the step size times 10 per 4 pixels right, 0.1 per 4 pixels left,
// clamped; originX moves by the pixels used.
double StimRangeDrag(double step, int *originX, int x);
int StimRulerFirstTick(int width);                 // x of tick 0
int StimMarkerX(int width, double step);          // the marker's reference x

// ---- applying a value ----
// What applying needs of the windows and the run.
class StimHost {
public:
    virtual ~StimHost() = default;
    virtual bool RunInProgress() = 0;
    virtual void RunLine(const char *line) = 0;  // through the command loop
    // Simulation Control's Start when the checked analysis is not the one started last.
    virtual bool StartIfChanged() = 0;
    virtual void Box(const char *text) = 0;
};
// Control Vector: "let vector = value", then each line of the script. Stimulus: the parameter
// set from the value text. Both then ask for the re-run. -1: nothing done (a re-run pending or
// the value is no number, after its box); else 1 without always, 0 with it; for the parameter,
// the setter's failure code.
int StimApplyVector(StimHost &host, const char *vector, const char *valueText, const char *script, bool always);
int StimApplyParam(StimHost &host, const char *part, const char *idText, const char *typeText,
                   const char *valueText, bool always);
// "alter @part[param] = value * vector\r\n" from a parameter selection line at the parameter's
// present value; empty when the line does not fit or the value cannot be read.
std::string StimAlterLine(const char *selection, const char *vector);
// The id and type word of a parameter row or selection line (after its '#' and ','; 1 to 14
// characters each); false when they do not fit.
bool StimIdAndType(const char *line, std::string *id, std::string *type);
