// Measurements, Control Vector and Stimulus windows: what they decide, with no window system.
#include "shell/measstim.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/shellsvc.h"
#include "output/listing.h"
#include "output/veccmds.h"
#include "shell/circuitquery.h"
#include "shell/idlestep.h"

namespace {

// Text already at or over the width comes back whole, never cut, so the caller's separator then
// follows it directly.
std::string padded(const std::string &text, size_t width)
{
    std::string out = text;
    if (out.size() < width)
        out.append(width - out.size(), ' ');
    return out;
}

// Text after the first '#' up to the next ',' and the text after that ','.
bool id_and_type(const char *from, std::string *id, std::string *type, size_t most)
{
    const char *hash = std::strchr(from, '#');
    // The comma is looked for only behind the '#', so a comma in the name before it does no harm.
    const char *comma = hash ? std::strchr(hash, ',') : nullptr;
    if (!comma)
        return false;
    std::string i(hash + 1, comma), t(comma + 1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\r' || t.back() == '\n'))
        t.pop_back();
    // A most of 0 turns off the length checks, and then an empty id or type passes too. On every
    // failure id and type keep their old contents.
    if (most && (i.empty() || i.size() > most || t.empty() || t.size() > most))
        return false;
    *id = i;
    *type = t;
    return true;
}

}  // namespace

bool MeasParseSelection(std::vector<MeasInquiry> &list, const char *line)
{
    if (!line)
        return false;
    MeasInquiry q;
    // The '^' is tested first, so a line that has one is read as a vector even when its name
    // contains brackets.
    if (const char *caret = std::strchr(line, '^')) {
        q.kind = 0;
        // the name ends at its first blank; a name filling its whole column ends at the '^'
        size_t n = std::strcspn(line, " ^");
        q.name.assign(line, n);
        q.exprText = caret + 1;
        // The zero fill makes valueText() an empty, terminated string until the first query writes
        // into the buffer.
        q.value.assign(MEAS_VECTOR_VALUE_BYTES, '\0');
    } else if (const char *close = std::strchr(line, ']')) {
        const char *open = std::strchr(line, '[');
        // A ']' that ends the line has a length of 1, and close + 2 below would then point past
        // the terminator.
        if (!open || open > close || std::strlen(close) < 2)
            return false;
        q.kind = 1;
        q.name.assign(line, static_cast<size_t>(close + 1 - line));
        q.partName.assign(line, static_cast<size_t>(open - line));
        if (!id_and_type(close + 2, &q.exprText, &q.typeText, 0))
            return false;
        q.value.assign(MEAS_PARAM_VALUE_BYTES, '\0');
    } else {
        return false;
    }
    list.push_back(std::move(q));
    return true;
}

std::string MeasSelectionLine(const MeasInquiry &q)
{
    if (q.kind == 1)
        return padded(q.name, 32) + "#" + q.exprText + "," + q.typeText;
    return padded(q.name, 55) + "^" + q.exprText;
}

std::string MeasParamSelection(const char *part, const char *row)
{
    if (!part || !row)
        return {};
    size_t n = std::strcspn(row, " ");
    const char *hash = std::strchr(row, '#');
    // A row starting with a blank has no keyword and gives n = 0.
    if (n < 1 || n > 15 || !hash)
        return {};
    size_t tail = std::strlen(hash);
    if (tail < 2 || tail > 32)
        return {};
    // Part "m1" and row "vth0  #12,real" give "m1[vth0]", filled with blanks to 32 columns, then
    // "#12,real".
    std::string name = std::string(part) + "[" + std::string(row, n) + "]";
    return padded(name, 32) + hash;
}

size_t MeasLongestName(const std::vector<MeasInquiry> &list)
{
    size_t longest = 0;
    for (const MeasInquiry &q : list)
        longest = q.name.size() > longest ? q.name.size() : longest;
    return longest;
}

std::string MeasCopyText(const std::vector<MeasInquiry> &list)
{
    size_t longest = MeasLongestName(list);
    std::string text;
    // Besides the longest name a line needs at most 36 characters: one blank, "= ", 31 of value
    // text and the line end.
    text.reserve(list.size() * (longest + 36) + 1);
    for (const MeasInquiry &q : list)
        text += padded(q.name, longest + 1) + "= " + q.valueText() + "\r\n";
    return text;
}

int MeasQueryParams(std::vector<MeasInquiry> &list)
{
    int n = 0;
    // The values are rewritten in place, and an inquiry counts whether or not its value could be
    // formatted.
    for (MeasInquiry &q : list)
        if (q.kind == 1) {
            // the buffer's own size bounds the text: a complex value is cut, never spilled
            FormatParamValue(q.partName.c_str(), q.exprText.c_str(), q.typeText.c_str(), q.value.data(),
                             q.value.size());
            n++;
        }
    return n;
}

int MeasQueryVectors(std::vector<MeasInquiry> &list)
{
    int n = 0;
    for (MeasInquiry &q : list)
        if (q.kind == 0) {
            NodeValueText(q.exprText.c_str(), q.value.data(), q.value.size());
            n++;
        }
    return n;
}

std::string MeasPackLines(const std::vector<std::string> &lines)
{
    std::string packed;
    for (const std::string &l : lines) {
        packed += l;
        // The zeros are part of the string's size: "ab" and "c" pack into 5 bytes. Take the length
        // from size(), since a C string length would stop after the first line.
        packed += '\0';
    }
    return packed;
}

std::vector<std::string> MeasUnpackLines(const char *packed, int count)
{
    std::vector<std::string> lines;
    // Only count bounds the walk, so it must not exceed the number of lines packed. A null block
    // gives an empty list.
    for (int i = 0; packed && i < count; ++i) {
        lines.emplace_back(packed);
        packed += lines.back().size() + 1;
    }
    return lines;
}

// ---- the pickers' keyboard ----

int PickerNextList(const int *lists, int count, int active, bool back)
{
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (lists[i] == active)
            at = i;
    // An active value outside the lists, such as the 0 returned after stepping off an end, enters
    // at the first list, or at the last when going back. With lists 5 and 6, Tab therefore cycles
    // 5, 6, 0, 5. No list may itself have the id 0.
    if (at < 0)
        return count ? lists[back ? count - 1 : 0] : 0;
    at += back ? -1 : 1;
    return at < 0 || at >= count ? 0 : lists[at];
}

int PickerWrapIndex(int index, int count, bool up)
{
    if (count <= 0)
        return -1;
    if (index < 0)
        return up ? count - 1 : 0;
    // Adding count - 1 instead of subtracting 1 keeps the left side from going negative: index 0
    // of 5 going up gives 4 % 5 = 4.
    return up ? (index + count - 1) % count : (index + 1) % count;
}

// ---- the dial ----

const int stimDialIds[STIM_DIAL_BUTTONS] = {101, 102, 103, 104, 105, STIM_RANGE_BUTTON, 106, 107, 108, 109, 110};

int StimDialMultiple(int id)
{
    // This table runs parallel to stimDialIds, so both must change together. Id 104 is at index 3
    // and gives -10; the range button at index 5 gives 0.
    static const int multiples[STIM_DIAL_BUTTONS] = {-10000, -1000, -100, -10, -1, 0, 1, 10, 100, 1000, 10000};
    int index = StimDialIndex(id);
    return index < 0 ? 0 : multiples[index];
}

int StimDialIndex(int id)
{
    for (int i = 0; i < STIM_DIAL_BUTTONS; ++i)
        if (stimDialIds[i] == id)
            return i;
    return -1;
}

double StimStepSize(double value)
{
    if (value == 0)
        return 0.00001;
    double step = 0.0001;
    // The tiny factor lifts a value whose repeated scaling would end a hair below a power of ten,
    // which would cost it a whole decade. The sign plays no part. For 250, v falls to 2.5 in two
    // turns and the step grows from 0.0001 to 0.01.
    double v = std::fabs(value) * 1.00000001;
    while (v < 1) {
        v *= 10;
        step *= 0.1;
    }
    while (v >= 10) {
        v *= 0.1;
        step *= 10;
    }
    return step;
}

bool StimStepText(const char *text, double delta, std::string *out)
{
    double value = 0;
    if (!text || !ft_scaled_atof(text, &value))
        return false;
    char buffer[64];
    ft_engfmt(3, buffer, sizeof buffer, value + delta);
    *out = buffer;
    return true;
}

int StimStepDecade(double step)
{
    // The step must be positive, as the logarithm of 0 has no decade to convert to int. A step of
    // 0.0005 gives about -3.3 and so decade -4.
    double l = std::log10(step);
    double nearest = std::round(l);
    // 1e-3 may come out a hair under -3: a power of ten counts as its own decade
    if (std::fabs(l - nearest) < 1e-9)
        return static_cast<int>(nearest);
    return static_cast<int>(std::floor(l));
}

double StimRangeDrag(double step, int *originX, int x)
{
    // The division truncates toward zero, so moves under 4 pixels either way change nothing and
    // leave originX alone, letting slow drags add up. From 100 to 109, moved is 2, the step grows
    // a hundredfold and originX becomes 108; the odd pixel counts toward the next call.
    int moved = (x - *originX) / STIM_TICK_GAP;
    if (moved == 0)
        return step;
    *originX += moved * STIM_TICK_GAP;
    for (int i = 0; i < moved; ++i)
        step *= 10;
    for (int i = 0; i > moved; --i)
        step *= 0.1;
    // originX has already advanced by the full move, so after a drag beyond a limit, dragging back
    // takes effect at once.
    if (step < STIM_STEP_MIN)
        step = STIM_STEP_MIN;
    if (step > STIM_STEP_MAX)
        step = STIM_STEP_MAX;
    return step;
}

int StimRulerFirstTick(int width)
{
    // The 41 ticks span 40 gaps of 4 pixels plus one, 161 in all, and are centred. A width of 201
    // puts tick 0 at x = 20.
    return (width - 161) / 2;
}

int StimMarkerX(int width, double step)
{
    // Decade 0 belongs to the middle tick, with the reference 2 pixels to its left. At width 201
    // that tick is at 100, so a step of 1 gives 98 and a step of 0.001 gives 86.
    return (width - 1) / 2 - 2 + STIM_TICK_GAP * StimStepDecade(step);
}

// ---- applying ----

namespace {

int ask_rerun(StimHost &host, bool always)
{
    // When the host starts the newly checked analysis itself, none of the re-run flags below are
    // set.
    if (host.StartIfChanged())
        return always ? 0 : 1;
    // With no run in progress stimPending is set, which makes both apply functions return -1 until
    // it is cleared. During a run opResolvePending is set instead, so further values can still be
    // applied.
    idle.persistRun = 1;
    if (!host.RunInProgress())
        idle.stimPending = 1;
    else
        idle.opResolvePending = 1;
    stopRequest = 0;
    if (!always)
        idle.measRefresh = 1;
    return always ? 0 : 1;
}

bool readable(StimHost &host, const char *valueText, const char *box)
{
    double value = 0;
    if (valueText && ft_scaled_atof(valueText, &value))
        return true;
    // A null text also ends here, with the caller's own message.
    host.Box(box);
    return false;
}

}  // namespace

int StimApplyVector(StimHost &host, const char *vector, const char *valueText, const char *script, bool always)
{
    // The pending test comes first, so a call during a pending re-run returns without a message
    // box.
    if (idle.stimPending || !readable(host, valueText, "Invalid vector value."))
        return -1;
    idle.quietBanners = 1;
    // The command gets the text as typed; the number parsed from it served only as a check.
    std::string let = std::string("let ") + vector + " = " + valueText;
    host.RunLine(let.c_str());
    for (const char *p = script ? script : ""; *p;) {
        size_t n = std::strcspn(p, "\r\n");
        std::string line(p, n);
        // Runs of line ends are skipped together below, so a line can be empty only when the
        // script begins with a line end.
        if (!line.empty())
            host.RunLine(line.c_str());
        p += n;
        p += std::strspn(p, "\r\n");
    }
    idle.quietBanners = 0;
    return ask_rerun(host, always);
}

int StimApplyParam(StimHost &host, const char *part, const char *idText, const char *typeText,
                   const char *valueText, bool always)
{
    if (idle.stimPending || !readable(host, valueText, "Invalid stimulus value."))
        return -1;
    // A failed set returns its code before any re-run is asked for.
    if (int error = SetPartParamFromText(part, idText, typeText, valueText))
        return error;
    return ask_rerun(host, always);
}

bool StimIdAndType(const char *line, std::string *id, std::string *type)
{
    // Starting at the ']' keeps a '#' in the part name from being taken for the separator. A plain
    // row without brackets is searched from its start, and a null line fails as an empty one.
    const char *close = line ? std::strchr(line, ']') : nullptr;
    return id_and_type(close ? close : (line ? line : ""), id, type, 14);
}

std::string StimAlterLine(const char *selection, const char *vector)
{
    if (!selection || !vector)
        return {};
    const char *open = std::strchr(selection, '[');
    const char *close = std::strchr(selection, ']');
    std::string id, type;
    // the part name has a 64-byte field: a longer one is not written
    if (!open || !close || open > close || open - selection > 63 || !StimIdAndType(selection, &id, &type))
        return {};
    std::string part(selection, open);
    char value[64];
    // A nonzero result means there is no value to write, so no line is made.
    if (FormatParamValue(part.c_str(), id.c_str(), type.c_str(), value, sizeof value))
        return {};
    // The selection is copied through its ']' and the id and type are dropped. For "r1[resistance]
    // #3,real", value text "1k" and vector "v1" the line reads "alter @r1[resistance] = 1k * v1".
    return "alter @" + std::string(selection, close + 1) + " = " + value + " * " + vector + "\r\n";
}
