// Rawfile writing: whole plots (write command, run output) and the run-time writer that a
// running analysis feeds point by point.
#include "output/rawfile.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "kernel/fileclose.h"
#include "output/graf.h"
#include "output/outitf.h"
#include "output/outsim.h"
#include "output/vecdefs.h"

// Writes simulation results as rawfiles, in ASCII or binary form, by two separate routes.
// rawfile_write takes a finished plot and puts out header, variable list and points in one call.
// The run-time route starts with OUTwriteHeader, which leaves a placeholder for the point count
// and remembers its position; points follow, whole through OUTwritePoint or piece by piece through
// the index, real and complex writers, and OUTfixPointCount fills in the count. Both routes share
// the small number and binary helpers. OUTwritePoint builds its text in one static buffer that is
// kept between calls.
static int rawfile_precision()
{
    int prec = 15;
    // A setting of 75 is cut to 60, while a negative or missing one gives 15.
    if (cp_getvar("rawfileprec", VAR_NUMBER, &prec, sizeof prec) && prec >= 0)
        return prec > 60 ? 60 : prec;
    return 15;
}

// A variable's words with their quote bits stripped.
static void write_words(FILE *file, const Variable *v)
{
    WordList *words = cp_varwl(v);
    for (WordList *w = words; w; w = w->next) {
        // The mask clears the quote bit of each character; a null word writes nothing but keeps
        // its separating space.
        for (const char *c = w->word; c && *c; c++)
            std::fputc(*c & ~CP_QUOTE, file);
        if (w->next)
            std::fputc(' ', file);
    }
    cp_wlfree(words);
}

// One option as "Option: ..." in the rawfile's header.
static void write_option(FILE *file, const Variable *v)
{
    // A boolean option is written by name alone, as its presence is its value.
    if (v->type == VAR_BOOL) {
        std::fprintf(file, "Option: %s\n", v->name);
        return;
    }
    std::fprintf(file, "Option: %s = ", v->name);
    // Lists are bracketed with inner blanks, giving for instance "Option: x = ( a b )".
    if (v->type == VAR_LIST) {
        std::fputs("( ", file);
        write_words(file, v);
        std::fputs(" )", file);
    } else {
        write_words(file, v);
    }
    std::fputc('\n', file);
}

static const char *type_name_of(const DataVector *v)
{
    const char *name = ft_type_name(v->type);
    // The result goes straight into a %s, so it must not be null.
    return name ? name : "notype";
}

static void append_number(std::string &line, double value, int precision)
{
    char text[RAWFILE_NUMBER_SIZE];
    // rawfile_number returns the length of the text, which is what bounds the append.
    line.append(text, size_t(rawfile_number(text, value, precision)));
}

static void append_int(std::string &line, int value)
{
    // The longest int text, -2147483648, has 11 characters, so the conversion cannot run out of
    // room. to_chars writes no terminator; the end pointer gives the length.
    char text[16];
    std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    line.append(text, size_t(r.ptr - text));
}

static void put_binary(FILE *file, const double *values, size_t count)
{
    // IEEE doubles, least significant byte first: the byte order of both build targets.
    std::fwrite(values, sizeof(double), count, file);
}

// Returns 0 for an empty plot, -1 when the file cannot be opened, and otherwise what closing the
// file reports. The plot is changed on the way: one-dimensional vectors get their dims set, and
// the scale moves to the front of the list.
int rawfile_write(const char *path, Plot *plot, int append, int binary)
{
    int32_t unpadded = 0;
    bool padded = !cp_getvar("nopadding", VAR_BOOL, &unpadded, sizeof unpadded);
    // Tested before the file is opened, so an empty plot does not truncate an existing file.
    if (!plot || !plot->vectors) {
        StreamPrintf(ErrorStream, "Error: plot is empty, nothing written.\n");
        return 0;
    }
    // Binary mode for both forms: the file has the same bytes on every system (the reader takes
    // either line end).
    const char *mode = append ? "ab" : "wb";
    FILE *file = path ? std::fopen(path, mode) : nullptr;
    if (!file) {
        StreamPrintf(ErrorStream, "%s: %s\n", path ? path : "", std::strerror(errno));
        return -1;
    }
    int prec = rawfile_precision();

    bool isComplex = false;
    int count = 0;
    DataVector *longest = nullptr;
    for (DataVector *v = plot->vectors; v; v = v->next) {
        // One complex vector makes the whole file complex; real vectors then get a zero imaginary
        // part.
        if (!isreal(v))
            isComplex = true;
        count++;
        // Brings plain vectors to one dimension equal to their length, so that the comparison of
        // dimensions further down works for them too.
        if (v->numDims < 2) {
            v->numDims = 1;
            v->dims[0] = v->length;
        }
        // Among vectors of equal length the first wins, and its dimensions stand for the whole
        // plot.
        if (!longest || v->length > longest->length)
            longest = v;
    }
    int points = longest->length;
    int plotDimCount = longest->numDims;
    int32_t plotDims[MAXDIMS];
    std::memcpy(plotDims, longest->dims, sizeof plotDims);

    std::fprintf(file, "Title: %s\n", plot->title ? plot->title : "");
    std::fprintf(file, "Date: %s\n", plot->date ? plot->date : "");
    std::fprintf(file, "Plotname: %s\n", plot->name ? plot->name : "");
    // The extra word tells a reader that short vectors are left out of later points instead of
    // being filled with zeros.
    std::fprintf(file, "Flags: %s%s\n", isComplex ? "complex" : "real", padded ? "" : " unpadded");
    std::fprintf(file, "No. Variables: %d\n", count);
    std::fprintf(file, "No. Points: %d\n", points);
    if (plotDimCount > 1)
        std::fprintf(file, "Dimensions: %s\n", dims_to_text(plotDims, plotDimCount));
    for (WordList *w = plot->commands; w; w = w->next)
        std::fprintf(file, "Command: %s\n", w->word ? w->word : "");
    for (const Variable *o = plot->options; o; o = o->next)
        write_option(file, o);

    // The default scale goes first, and the plot keeps that order.
    if (plot->scale && plot->vectors != plot->scale) {
        // Walks by the address of each link, so the head needs no special case. A scale that is
        // not in the list leaves link at the null end and nothing moves.
        DataVector **link = &plot->vectors;
        while (*link && *link != plot->scale)
            link = &(*link)->next;
        if (*link) {
            *link = plot->scale->next;
            // The scale must be unlinked before its own next is overwritten, or the vectors behind
            // it would be lost. The list a, b, s, c becomes s, a, b, c.
            plot->scale->next = plot->vectors;
            plot->vectors = plot->scale;
            plot_names_drop(plot);
        }
    }

    // No line end here: the first variable's entry continues on this line.
    std::fprintf(file, "Variables:");
    int index = 0;
    // Keeps the order of the header entries, so that each point's values come in the same order as
    // the names.
    std::vector<DataVector *> vecs;
    for (DataVector *v = plot->vectors; v; v = v->next, index++) {
        vecs.push_back(v);
        std::fprintf(file, "\t%d\t%s\t%s", index, v->name, type_name_of(v));
        if (v->flags & VF_MINGIVEN)
            std::fprintf(file, " min=%e", v->minimum);
        if (v->flags & VF_MAXGIVEN)
            std::fprintf(file, " max=%e", v->maximum);
        if (v->colourName)
            std::fprintf(file, " color=%s", v->colourName);
        if (v->gridType)
            std::fprintf(file, " grid=%d", int(v->gridType));
        if (v->plotStyle)
            std::fprintf(file, " plot=%d", int(v->plotStyle));
        // Dimensions are given only where they differ from the plot's; a one-point vector in a
        // plot of 100 points gets a dims entry.
        bool differs = v->numDims != plotDimCount;
        for (int i = 0; !differs && i < v->numDims && i < MAXDIMS; i++)
            differs = v->dims[i] != plotDims[i];
        if (differs)
            std::fprintf(file, " dims=%s", dims_to_text(v->dims, v->numDims));
        std::fprintf(file, "\n");
    }

    std::fprintf(file, binary ? "Binary:\n" : "Values:\n");
    std::vector<double> row;
    // Two numbers per vector is the most a point can hold, so the row does not grow inside the
    // loop.
    row.reserve(vecs.size() * 2);
    std::string line;  // one point of the ASCII form
    for (int i = 0; i < points; i++) {
        if (binary) {
            row.clear();
            for (DataVector *v : vecs) {
                // Past its end a vector gives zeros when padding is on and nothing at all when it
                // is off. A padded complex plot of 3 vectors thus takes 6 doubles, 48 bytes, for
                // each point.
                if (i < v->length) {
                    if (isreal(v)) {
                        row.push_back(v->realData[i]);
                        if (isComplex)
                            row.push_back(0.0);
                    } else {
                        row.push_back(v->complexData[i].real);
                        row.push_back(v->complexData[i].imag);
                    }
                } else if (padded) {
                    row.push_back(0.0);
                    if (isComplex)
                        row.push_back(0.0);
                }
            }
            put_binary(file, row.data(), row.size());
            continue;
        }
        line.assign(1, ' ');
        append_int(line, i);
        for (DataVector *v : vecs) {
            double re = 0.0, im = 0.0;
            // Every value of a complex file is a pair, whatever the vector's own type.
            bool pair = isComplex;
            if (i < v->length) {
                if (isreal(v)) {
                    re = v->realData[i];
                } else {
                    re = v->complexData[i].real;
                    im = v->complexData[i].imag;
                }
            } else if (!padded) {
                // Without padding the value's whole line is left out, not just its number.
                continue;
            }
            line += '\t';
            append_number(line, re, prec);
            // A real vector's imaginary part is a fixed text; padding beyond a vector's end is
            // instead formatted at full precision by the next branch.
            if (pair && i < v->length && isreal(v)) {
                line += ",0.0";
            } else if (pair) {
                line += ',';
                append_number(line, im, prec);
            }
            line += '\n';
        }
        // An empty line closes each point.
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), file);
    }
    return close_written_file(file, path);
}

// ---- run-time writer ----

// Wide enough for any 32-bit count, so the figure never runs into the line end.
static const char count_placeholder[] = "0         \n";

static const char *runtime_type_name(const char *name)
{
    // The text may stand anywhere in the name and is tested first; a name that fits none of the
    // tests counts as a voltage.
    if (std::strstr(name, "#branch"))
        return "current";
    if (equal_nocase(name, "time"))
        return "time";
    if (equal_nocase(name, "frequency"))
        return "frequency";
    return "voltage";
}

// Must run before any point is written, as it sets isComplex from the data descriptors and stores
// the position that OUTfixPointCount needs.
void OUTwriteHeader(RunDescriptor *run)
{
    FILE *file = run->file;
    run->isComplex = 0;
    for (int i = 0; i < run->dataCount; i++)
        if (run->data[i].type == OUT_COMPLEX)
            run->isComplex = 1;
    std::fprintf(file, "Title: %s\n", run->circuitName ? run->circuitName : "");
    std::fprintf(file, "Date: %s\n", ft_datestring());
    std::fprintf(file, "Plotname: %s\n", run->plotName ? run->plotName : "");
    std::fprintf(file, "Flags: %s\n", run->isComplex ? "complex" : "real");
    std::fprintf(file, "No. Variables: %d\n", int(run->dataCount));
    std::fprintf(file, "No. Points: ");
    std::fflush(file);
    // Taken right behind the label, so that it marks the first character of the placeholder.
    run->countPosition = std::ftell(file);
    std::fputs(count_placeholder, file);
    std::fprintf(file, "Command: version %s\n", out_simulator_version());
    std::fprintf(file, "Variables:\n");
    for (int i = 0; i < run->dataCount; i++) {
        const char *name = run->data[i].name;
        // Event nodes carry no physical type. A name that starts with a digit is wrapped, so node
        // 3 is listed as V(3), while its type is still found from the bare name.
        if (run->data[i].regular == OUT_EVENT_NODE)
            std::fprintf(file, "\t%d\t%s\tnotype", i, name);
        else if (name[0] >= '0' && name[0] <= '9')
            std::fprintf(file, "\t%d\tV(%s)\t%s", i, name, runtime_type_name(name));
        else
            std::fprintf(file, "\t%d\t%s\t%s", i, name, runtime_type_name(name));
        // the scale's grid type, as the plot's own vector would carry it
        if (i == run->refIndex && run->logScale)
            std::fprintf(file, " grid=%d", int(GRID_XLOG));
        std::fputc('\n', file);
    }
    std::fprintf(file, "%s:\n", run->binary ? "Binary" : "Values");
}

// Writes text whatever the file's form, so it suits ASCII files only. With the value writers'
// leading tab, the first line of a point has two tabs after the index, just as OUTwritePoint lays
// it out.
void OUTwritePointIndex(FILE *file, int index)
{
    std::string line;
    append_int(line, index);
    line += '\t';
    std::fwrite(line.data(), 1, line.size(), file);
}

void OUTwriteReal(FILE *file, int binary, double value)
{
    if (binary) {
        put_binary(file, &value, 1);
        return;
    }
    // The initialiser already places the tab, hence the count from 1; the two extra characters are
    // for the tab and the line end.
    char text[RAWFILE_NUMBER_SIZE + 2] = "\t";
    int n = 1 + rawfile_number(text + 1, value, 15);
    text[n++] = '\n';
    std::fwrite(text, 1, size_t(n), file);
}

void OUTwriteComplex(FILE *file, int binary, double real, double imaginary)
{
    if (binary) {
        double pair[2] = {real, imaginary};
        put_binary(file, pair, 2);
        return;
    }
    // Room for two numbers plus tab, comma and line end. The binary form stores the real part
    // first, in the same order.
    char text[2 * RAWFILE_NUMBER_SIZE + 3] = "\t";
    int n = 1 + rawfile_number(text + 1, real, 15);
    text[n++] = ',';
    n += rawfile_number(text + n, imaginary, 15);
    text[n++] = '\n';
    std::fwrite(text, 1, size_t(n), file);
}

namespace {

// The text of one ASCII point, kept from point to point so that writing allocates only when a
// point is longer than every one before it.
struct PointText {
    char *text = nullptr;
    size_t capacity = 0;
    ~PointText() { vtmem_free(&text); }
    char *reserve(size_t size)
    {
        // The old text is dropped, not carried over, because each point is built from the start. A
        // pointer from an earlier call is no longer valid once the buffer grows.
        if (size > capacity) {
            vtmem_free(&text);
            text = static_cast<char *>(vtmem_malloc(size));
            capacity = size;
        }
        return text;
    }
};

// Shared by OUTreservePoint and OUTwritePoint, so only one point can be under construction at a
// time.
PointText point_text;

// The run-time writer's numbers: "%.15e", whose longest text is sign, digit, point, 15 digits,
// "e-308".
constexpr int kPointPrecision = 15;
// That longest text comes to 23 characters, so one is spare.
constexpr size_t kNumberText = 24;

// A point's text, with room behind its last number for the buffer each number is written into.
size_t point_room(int count)
{
    // The first 16 cover index and tab. Each value is counted as complex: two numbers of 24 plus
    // tab, comma and line end make 51, so 10 values need 526 before the final reserve.
    return 16 + size_t(count) * (2 * kNumberText + 3) + RAWFILE_NUMBER_SIZE;
}

// One number of a point; zero, most of a run's values by far, as a copy of its text.
inline char *point_number(char *out, double value)
{
    static constexpr char kZero[] = "0.000000000000000e+00";
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Compares the bits, not the value: negative zero has its sign bit set, so it is formatted the
    // normal way and keeps its sign.
    if (bits == 0) {
        // Copies the 21 characters without the terminator, as the next character of the point
        // follows directly.
        std::memcpy(out, kZero, sizeof kZero - 1);
        return out + sizeof kZero - 1;
    }
    return out + rawfile_number(out, value, kPointPrecision);
}

}  // namespace

// Called ahead with the number of values per point, this moves the allocation out of the first
// OUTwritePoint.
void OUTreservePoint(int count)
{
    point_text.reserve(point_room(count));
}

// For complex data, count is the number of pairs, so values must hold twice that many doubles,
// real and imaginary parts alternating.
void OUTwritePoint(FILE *file, int binary, int index, const double *values, int count, int isComplex)
{
    const int per = isComplex ? 2 : 1;
    if (binary) {
        // The binary form has no index; the values go out exactly as they lie in memory.
        put_binary(file, values, size_t(count) * size_t(per));
        return;
    }
    char *text = point_text.reserve(point_room(count));
    std::to_chars_result r = std::to_chars(text, text + 16, index);
    char *out = r.ptr;
    *out++ = '\t';
    for (int i = 0; i < count; i++) {
        *out++ = '\t';
        // With pairs, value 2 is read from elements 4 and 5; with reals, from element 2.
        out = point_number(out, values[per * i]);
        if (isComplex) {
            *out++ = ',';
            out = point_number(out, values[per * i + 1]);
        }
        *out++ = '\n';
    }
    // The text is not terminated, so the distance written so far is the only length to go by.
    std::fwrite(text, 1, size_t(out - text), file);
}

// Points need no closing bytes in either form, so this does nothing.
void OUTendPoint(FILE *) {}

// Restores the write position afterwards, so further points may follow and the count can be
// renewed later.
void OUTfixPointCount(RunDescriptor *run)
{
    FILE *file = run->file;
    if (!file)
        return;
    std::fflush(file);
    long end = std::ftell(file);
    // A position of -1 from a failed ftell is ruled out here, and an output that cannot seek keeps
    // its placeholder.
    if (run->countPosition > 0 && std::fseek(file, run->countPosition, SEEK_SET) == 0) {
        // Overwrites in place without a line end: 51 points replace the first two characters of
        // the field, and the blanks behind stay, so nothing after it shifts.
        std::fprintf(file, "%d", int(run->pointCount));
        std::fseek(file, end, SEEK_SET);
    }
    std::fflush(file);
}
