// Rawfile reading: every plot of an ASCII or binary rawfile back into Plot records.
#include "output/rawfile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/platform/osport.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/outhooks.h"
#include "output/outitf.h"
#include "output/vecdefs.h"

static int64_t file_tell(FILE *file) { return os_tell(file); }
static void file_seek(FILE *file, int64_t position) { os_seek(file, position, SEEK_SET); }

static int64_t file_size(FILE *file)
{
    // The end is found by seeking there, so the old position is noted first and restored.
    // read_values calls this in mid-file and goes on reading from where it was.
    int64_t here = file_tell(file);
    os_seek(file, 0, SEEK_END);
    int64_t end = file_tell(file);
    file_seek(file, here);
    return end;
}

// One line without its line end (a carriage return before it is dropped too); false at the end.
static bool read_line(FILE *file, std::string &line)
{
    line.clear();
    int c;
    while ((c = std::getc(file)) != EOF && c != '\n')
        line.push_back(char(c));
    // Only an end of file with nothing before it counts as the end. A last line without a newline
    // is still returned, and an empty line gives true with empty text.
    if (c == EOF && line.empty())
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// An "Option:" line's variables, as a "set" command with that text would make them; none on error.
static Variable *parse_set(const char *text)
{
    WordList *words = cp_readwords(text);
    Variable *vars = words ? cp_setparse(words) : nullptr;
    cp_wlfree(words);
    return vars;
}

static bool blank(const std::string &s)
{
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Words of a variable row: split at white space and at commas outside parentheses.
static std::vector<std::string> row_words(const std::string &line)
{
    // Parentheses shield commas but not white space: "1 v(a,b) voltage,min=0" gives "1", "v(a,b)",
    // "voltage" and "min=0". A stray ")" leaves the depth at 0, and runs of separators give no
    // empty words, so callers may look at a word's first character.
    std::vector<std::string> words;
    std::string cur;
    int depth = 0;
    for (char c : line) {
        if (c == '(')
            depth++;
        else if (c == ')' && depth > 0)
            depth--;
        if (std::isspace(static_cast<unsigned char>(c)) || (c == ',' && depth == 0)) {
            if (!cur.empty())
                words.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty())
        words.push_back(cur);
    return words;
}

static bool has_prefix_nocase(const std::string &s, const char *p)
{
    // Only s is folded to lower case, so p must be passed in lower case or it cannot match.
    size_t n = std::strlen(p);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(s[i])) != p[i])
            return false;
    return true;
}

// A count of variables or points: false when it is no count or past what a plot can hold.
static bool read_count(const std::string &value, int *count)
{
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good count without this reset.
    errno = 0;
    long long n = std::strtoll(value.c_str(), &end, 10);
    // Text after the digits is accepted, so "12 abc" counts as 12. On failure *count keeps its
    // former value.
    if (end == value.c_str() || errno == ERANGE || n < 0 || n > INT_MAX)
        return false;
    *count = int(n);
    return true;
}

void rawfile_dims(DataVector *v, const char *text)
{
    int32_t dims[MAXDIMS];
    int count = 0;
    if (dims_parse(text, dims, &count)) {
        StreamPrintf(ErrorStream, "Warning: syntax error in dimensions, ignored.\n");
        v->numDims = 0;
        return;
    }
    // The product is wider than the dimensions: 65536 x 65536 is compared as 4294967296 and found
    // too long, where 32 bits would wrap to 0.
    long long product = count > 0 ? 1 : 0;
    for (int i = 0; i < count; i++)
        product *= dims[i];
    // Dimensions may shorten a vector but not lengthen it. With length 100, 4 x 5 is taken and the
    // length becomes 20, while 10 x 20 is refused and the length stays 100. A refusal leaves
    // numDims at 0, so add_variable falls back on the plot's dimensions.
    if (product > v->length) {
        v->numDims = 0;
        return;
    }
    v->numDims = count;
    std::memcpy(v->dims, dims, sizeof(int32_t) * size_t(count));
    v->length = int32_t(product);
}

namespace {

// A "scale=" parameter may name a vector whose row comes later, so the name waits here until
// read_values has the whole list. The vector belongs to its plot, not to this record.
struct PendingScale {
    DataVector *vector;
    std::string name;
};

// What the header lines have said so far. Title, date and padding carry over from one plot to the
// next. The fields under "per plot" are reset by start_plot, apart from the contents of plotDims,
// which count only up to plotDimCount.
struct Reader {
    FILE *file = nullptr;
    std::string title = "default title";
    std::string date;
    bool haveDate = false;
    bool padded = true;
    Plot *done = nullptr;   // finished plots, last first
    Plot *cur = nullptr;
    // per plot
    uint16_t flags = VF_PERMANENT;
    int numVars = 0;
    int numPoints = 0;
    bool pointsSeen = false;
    int plotDimCount = 0;
    int32_t plotDims[MAXDIMS] = {};
    DataVector *tail = nullptr;
    WordList *commandsTail = nullptr;
    std::vector<PendingScale> scales;

    void finish_plot()
    {
        // Having no current plot is normal here: start_plot calls this before the first plot too.
        if (!cur)
            return;
        // A plot whose values never came holds no points.
        for (DataVector *v = cur->vectors; v; v = v->next)
            if (!v->realData && !v->complexData)
                v->length = 0;
        // Pushing at the front is what makes the returned list run from the last plot to the
        // first.
        cur->next = done;
        done = cur;
        cur = nullptr;
    }

    void free_all()
    {
        // The plot still being built is moved onto the list first, so that an aborted load frees
        // it along with the finished ones.
        finish_plot();
        while (done) {
            Plot *next = done->next;
            plot_free_unlinked(done);
            done = next;
        }
    }
};

} // namespace

static void start_plot(Reader &r, const std::string &name)
{
    r.finish_plot();
    // The zeroed record matters: add_variable and the "Command:" branch test scale and commands
    // for null to recognise the first entry.
    auto *pl = static_cast<Plot *>(vtmem_calloc(1, sizeof(Plot)));
    pl->name = dup_string(name.c_str());
    pl->title = dup_string(r.title.c_str());
    // Without a "Date:" line the current date string is used. It is fetched once and kept, so
    // later plots share it until a "Date:" line replaces it.
    if (!r.haveDate) {
        r.date = ft_datestring();
        r.haveDate = true;
    }
    pl->date = dup_string(r.date.c_str());
    r.cur = pl;
    r.flags = VF_PERMANENT;
    r.numVars = 0;
    r.numPoints = 0;
    r.pointsSeen = false;
    r.plotDimCount = 0;
    r.tail = nullptr;
    r.commandsTail = nullptr;
    r.scales.clear();
}

// One row of the variable section.
static void add_variable(Reader &r, const std::string &line)
{
    // A row is an index, a name, a type and then optional key=value parameters. The index is not
    // used; the order of the rows decides which values a vector gets.
    std::vector<std::string> words = row_words(line);
    // The caller still counts a rejected row as one of the declared variables.
    if (words.size() < 3) {
        StreamPrintf(ErrorStream, "Error: bad var line %s\n", line.c_str());
        return;
    }
    int type = ft_type_index(words[2].c_str());
    std::string name = words[1];
    const char *abbrev = ft_type_abbrev(type);
    // A bare number is wrapped in the abbreviation of its type: where that is V, the name "5"
    // becomes "V(5)".
    if (std::isdigit(static_cast<unsigned char>(name[0])) && abbrev)
        name = std::string(abbrev) + "(" + name + ")";
    DataVector *v = vec_alloc(name.c_str(), type, r.flags, 0);
    // This is only the count the header claims. The memory for the values is made in read_values,
    // and the length is cut there if the file falls short.
    v->length = r.numPoints;
    v->plot = r.cur;
    for (size_t i = 3; i < words.size(); i++) {
        const std::string &w = words[i];
        const char *arg = std::strchr(w.c_str(), '=');
        arg = arg ? arg + 1 : "";
        if (has_prefix_nocase(w, "min=") || has_prefix_nocase(w, "max=")) {
            bool isMin = has_prefix_nocase(w, "min=");
            char *end = nullptr;
            double value = std::strtod(arg, &end);
            if (end == arg)
                StreamPrintf(ErrorStream, "Error: bad arg %s\n", arg);
            else if (isMin)
                v->minimum = value;
            else
                v->maximum = value;
            v->flags = uint16_t(v->flags | (isMin ? VF_MINGIVEN : VF_MAXGIVEN));
        } else if (has_prefix_nocase(w, "color=")) {
            // A repeated "color=" replaces the earlier string, so that one is released first.
            vtmem_free(&v->colourName);
            v->colourName = dup_string(arg);
        } else if (has_prefix_nocase(w, "scale=")) {
            r.scales.push_back({v, arg});
        } else if (has_prefix_nocase(w, "grid=")) {
            v->gridType = std::atoi(arg);
        } else if (has_prefix_nocase(w, "plot=")) {
            v->plotStyle = std::atoi(arg);
        } else if (has_prefix_nocase(w, "dims=")) {
            rawfile_dims(v, arg);
        } else {
            StreamPrintf(ErrorStream, "Warning: bad var param %s\n", w.c_str());
        }
    }
    // A vector's own "dims=" takes precedence. The plot's dimensions fill in when it gave none or
    // when rawfile_dims refused them.
    if (v->numDims == 0 && r.plotDimCount > 0) {
        v->numDims = r.plotDimCount;
        std::memcpy(v->dims, r.plotDims, sizeof v->dims);
    }
    // Appending at the tail keeps the vectors in row order, which is the order in which
    // read_values expects each point's values.
    if (r.tail)
        r.tail->next = v;
    else
        r.cur->vectors = v;
    plot_names_drop(r.cur);
    r.tail = v;
    // The first vector of the plot becomes its default scale.
    if (!r.cur->scale)
        r.cur->scale = v;
}

static bool skip_space_peek(FILE *file, int &c)
{
    // White space includes line ends, so this can cross several lines. The character found is put
    // back for the next read, and at the end of the file c is EOF.
    do
        c = std::getc(file);
    while (c != EOF && std::isspace(c));
    if (c == EOF)
        return false;
    std::ungetc(c, file);
    return true;
}

// Reads one ASCII number; a token that is no number is reported and skipped.
static bool read_ascii_value(FILE *file, double &value, bool &atEnd)
{
    if (std::fscanf(file, " %lf", &value) == 1)
        return true;
    // The failed scan may mean the end of the file or a bad token. Only the first sets atEnd,
    // which is not cleared here, so callers start it at false.
    int c;
    if (!skip_space_peek(file, c)) {
        atEnd = true;
        return false;
    }
    StreamPrintf(ErrorStream, "Error: bad rawfile\n");
    // The separator that ends the bad token is consumed with it. The value is left untouched, so
    // the caller's initial 0 stands in for it.
    while ((c = std::getc(file)) != EOF && !std::isspace(c) && c != ',') {
    }
    return false;
}

static bool read_ascii_pair(FILE *file, double &re, double &im, bool &atEnd)
{
    // A bad real part becomes 0 and reading goes on to the imaginary part, which keeps the
    // following numbers in step.
    if (!read_ascii_value(file, re, atEnd)) {
        re = 0;
        if (atEnd)
            return false;
    }
    // The comma is optional, so "1.0,2.0" and "1.0 2.0" read alike. It may already be gone if a
    // bad real part was skipped up to it.
    int c;
    if (skip_space_peek(file, c) && c == ',')
        std::getc(file);
    if (!read_ascii_value(file, im, atEnd)) {
        im = 0;
        return false;
    }
    return true;
}

// The values of the current plot; the vectors get room only for what the rest of the file can hold.
static void read_values(Reader &r, bool binary)
{
    Plot *pl = r.cur;
    std::vector<DataVector *> vecs;
    for (DataVector *v = pl->vectors; v; v = v->next)
        vecs.push_back(v);
    // All rows are known by now, so names can be resolved. Case is ignored, the first match wins,
    // and an unknown name leaves the vector's scale as it was.
    for (PendingScale &s : r.scales) {
        DataVector *found = nullptr;
        for (DataVector *v : vecs)
            if (equal_nocase(v->name, s.name.c_str())) {
                found = v;
                break;
            }
        if (found)
            s.vector->scale = found;
        else
            StreamPrintf(ErrorStream, "Error: no such vector %s\n", s.name.c_str());
    }
    if (vecs.empty())
        return;
    bool isComplex = !(r.flags & VF_REAL);
    int width = isComplex ? 2 : 1;
    int64_t remaining = file_size(r.file) - file_tell(r.file);
    if (remaining < 0)
        remaining = 0;
    // Bytes counted for one point: 8 per double in binary, and in ASCII a digit and a separator
    // for the index and for each number. Three real vectors give 24 in binary and 2 * (3 + 1) = 8
    // in ASCII.
    int64_t perPoint = binary ? int64_t(vecs.size()) * width * 8 : 2 * (int64_t(vecs.size()) * width + 1);
    // The extra point allows for the division rounding down and for a last number with no
    // separator after it. With 240 bytes left and 24 per point, the bound is 11, however many
    // points the header claims.
    int64_t bound = remaining / perPoint + 1;
    int claimed = r.numPoints;
    int room = int(claimed < bound ? claimed : bound);
    for (DataVector *v : vecs) {
        int n = v->length < room ? v->length : room;
        if (n < 0)
            n = 0;
        // a second value section of the plot replaces the first one's values
        vtmem_free(&v->realData);
        vtmem_free(&v->complexData);
        // The extra element makes the pointer non-null even for zero points; finish_plot takes a
        // null pointer to mean that no values came.
        if (isComplex)
            v->complexData = static_cast<VecComplex *>(vtmem_calloc(size_t(n) + 1, sizeof(VecComplex)));
        else
            v->realData = static_cast<double *>(vtmem_calloc(size_t(n) + 1, sizeof(double)));
    }

    int pointsRead = 0;
    bool truncated = false;
    std::vector<double> row;
    for (int i = 0; i < claimed && !truncated; i++) {
        // The arrays have room for at most `room` points, so this stop keeps the stores below
        // within them.
        if (i >= room) {
            truncated = true;
            break;
        }
        if (binary) {
            // Count the doubles stored for this point. A vector that has already ended takes up
            // space only in a padded file: with real vectors of lengths 10 and 1, point 5 is two
            // doubles when padded and one when not.
            size_t n = 0;
            for (DataVector *v : vecs)
                if (i < v->length || r.padded)
                    n += size_t(width);
            row.resize(n);
            // The point is read whole before anything is stored, so a short read drops it
            // entirely. The bytes are taken as the machine's own doubles.
            if (std::fread(row.data(), sizeof(double), n, r.file) != n) {
                truncated = true;
                break;
            }
            size_t k = 0;
            for (DataVector *v : vecs) {
                if (i < v->length) {
                    if (isComplex)
                        v->complexData[i] = {row[k], row[k + 1]};
                    else
                        v->realData[i] = row[k];
                    k += size_t(width);
                } else if (r.padded) {
                    k += size_t(width);
                }
            }
            pointsRead = i + 1;
            continue;
        }
        int c;
        // Each ASCII point opens with its index. Anything else, such as the "Title:" line of a
        // following plot, ends the section early; the character was put back, so rawfile_read sees
        // that line complete.
        if (!skip_space_peek(r.file, c) || !(std::isdigit(c) || c == '-' || c == '+')) {
            truncated = true;
            break;
        }
        // The index is read only to get past it; values are stored by the loop's own count.
        int index;
        if (std::fscanf(r.file, " %d", &index) != 1) {
            truncated = true;
            break;
        }
        bool atEnd = false;
        for (DataVector *v : vecs) {
            if (i >= v->length && !r.padded)
                continue;
            double re = 0, im = 0;
            if (isComplex)
                read_ascii_pair(r.file, re, im, atEnd);
            else
                read_ascii_value(r.file, re, atEnd);
            if (atEnd)
                break;
            // In a padded file the value of a vector that has ended is still read, to stay in
            // step, and then dropped.
            if (i < v->length) {
                if (isComplex)
                    v->complexData[i] = {re, im};
                else
                    v->realData[i] = re;
            }
        }
        // Some vectors may already hold a value for this point. It is not counted, so the trimming
        // below leaves it out of their lengths.
        if (atEnd) {
            truncated = true;
            break;
        }
        pointsRead = i + 1;
    }
    if (truncated) {
        StreamPrintf(ErrorStream, "Warning: rawfile holds %d of the %d points of plot %s\n", pointsRead,
                     claimed, pl->name);
        // Cut to the complete points only. If 40 of 100 came, vectors of length 100 become 40,
        // while one of length 1 stays as it is.
        for (DataVector *v : vecs)
            if (v->length > pointsRead)
                v->length = pointsRead;
    }
}

// A loaded file runs the version check its writer put in, and nothing else.
static void run_command(const std::string &text)
{
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        start++;
    size_t end = start;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
        end++;
    // The whole first word must match, in lower case, unlike the header keywords, which ignore
    // case. A blank command fails the test too and is reported.
    if (text.compare(start, end - start, "version") != 0) {
        StreamPrintf(ErrorStream, "Warning: command in rawfile not run: %s\n", text.c_str());
        return;
    }
    if (g_output_hooks.versionCheck)
        g_output_hooks.versionCheck(text.c_str() + end);
}

Plot *rawfile_read(const char *path)
{
    // Binary mode keeps the bytes of a value section and the file offsets exact on platforms that
    // translate line ends; read_line drops the carriage returns itself.
    FILE *file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        StreamPrintf(ErrorStream, "%s: %s\n", path ? path : "", std::strerror(errno));
        return nullptr;
    }
    // A nonzero result means control was not granted, so the matching popControl is not called and
    // only the file needs closing.
    if (g_output_hooks.pushControl && g_output_hooks.pushControl() != 0) {
        std::fclose(file);
        return nullptr;
    }
    void *streams = g_output_hooks.programStreams ? g_output_hooks.programStreams() : nullptr;

    Reader r;
    r.file = file;
    bool ok = true;
    std::string line;
    // Each pass handles one keyword line, and value sections are consumed from inside it. Errors
    // clear ok or break rather than return, so that the closing, popControl and restoreStreams
    // after the loop still run.
    while (ok && read_line(file, line)) {
        // The length passed in includes the keyword's colon. The lambda refers to `line` itself,
        // so it must be called before another line is read into it.
        auto value_of = [&line](size_t keywordLength) {
            size_t i = keywordLength;
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
                i++;
            return line.substr(i);
        };
        if (has_prefix_nocase(line, "title:")) {
            r.title = value_of(6);
        } else if (has_prefix_nocase(line, "date:")) {
            r.date = value_of(5);
            r.haveDate = true;
        } else if (has_prefix_nocase(line, "plotname:")) {
            // The title and date read so far are copied into the plot here, so they must come
            // before this line. Flags and counts must come after it, because start_plot resets
            // them.
            start_plot(r, value_of(9));
        } else if (has_prefix_nocase(line, "flags:")) {
            // Flags may be separated by spaces or commas. Of "real" and "complex" the later one
            // wins, and add_variable copies the result into each vector, so this line must precede
            // the variables.
            for (const std::string &w : row_words(value_of(6))) {
                if (equal_nocase(w.c_str(), "real"))
                    r.flags = uint16_t((r.flags & ~VF_COMPLEX) | VF_REAL);
                else if (equal_nocase(w.c_str(), "complex"))
                    r.flags = uint16_t((r.flags & ~VF_REAL) | VF_COMPLEX);
                else if (equal_nocase(w.c_str(), "unpadded"))
                    r.padded = false;
                else if (equal_nocase(w.c_str(), "padded"))
                    r.padded = true;
                else
                    StreamPrintf(ErrorStream, "Warning: unknown flag %s\n", w.c_str());
            }
        } else if (has_prefix_nocase(line, "no. variables:") || has_prefix_nocase(line, "no. points:")) {
            bool points = has_prefix_nocase(line, "no. points:");
            std::string value = value_of(points ? 11 : 14);
            if (!read_count(value, points ? &r.numPoints : &r.numVars)) {
                StreamPrintf(ErrorStream, "Error: bad %s count %s in rawfile -- load aborted\n",
                             points ? "point" : "variable", value.c_str());
                ok = false;
            }
            r.pointsSeen = r.pointsSeen || points;
        } else if (has_prefix_nocase(line, "dimensions:")) {
            if (!r.cur || !r.pointsSeen) {
                StreamPrintf(ErrorStream, "Error: misplaced Dimensions: line\n");
                continue;
            }
            int count = 0;
            if (dims_parse(value_of(11).c_str(), r.plotDims, &count)) {
                StreamPrintf(ErrorStream, "Warning: syntax error in dimensions, ignored.\n");
                r.plotDimCount = 0;
                continue;
            }
            long long product = count > 0 ? 1 : 0;
            for (int i = 0; i < count; i++)
                product *= r.plotDims[i];
            // The product must equal the point count exactly, where rawfile_dims also accepts a
            // smaller one: 1000 points fit 10 x 100 but not 10 x 50.
            if (product != r.numPoints) {
                StreamPrintf(ErrorStream, "Warning: dimensions inconsistent with no. of points, ignored.\n");
                r.plotDimCount = 0;
                continue;
            }
            r.plotDimCount = count;
        } else if (has_prefix_nocase(line, "command:")) {
            std::string text = value_of(8);
            if (r.cur) {
                r.commandsTail = cp_wlinsert(r.commandsTail, dup_string(text.c_str()));
                // The list's head is stored once, at the first command; later ones are attached
                // through commandsTail.
                if (!r.cur->commands)
                    r.cur->commands = r.commandsTail;
            } else {
                StreamPrintf(ErrorStream, "Error: misplaced Command: line\n");
            }
            run_command(text);
        } else if (has_prefix_nocase(line, "option:")) {
            if (!r.cur) {
                StreamPrintf(ErrorStream, "Error: misplaced Option: line\n");
                continue;
            }
            if (Variable *vars = parse_set(value_of(7).c_str()))
                r.cur->options = cp_varappend(r.cur->options, vars);
        } else if (has_prefix_nocase(line, "variables:")) {
            if (!r.cur) {
                StreamPrintf(ErrorStream, "Error: no plot name given\n");
                ok = false;
                break;
            }
            // Without usable plot dimensions the vectors get a single one covering all the points.
            if (r.plotDimCount == 0) {
                r.plotDimCount = 1;
                r.plotDims[0] = r.numPoints;
            }
            std::string first = value_of(10);
            int made = 0;
            // The first row may stand on the same line as the keyword; it then counts towards the
            // declared number.
            if (!blank(first)) {
                add_variable(r, first);
                made++;
            }
            while (made < r.numVars) {
                int c;
                // This passes over blank lines and indentation, so `before` marks the first
                // character of the row itself.
                if (!skip_space_peek(file, c))
                    break;
                // A value section that comes early ends the rows.
                int64_t before = file_tell(file);
                if (!read_line(file, line))
                    break;
                if (has_prefix_nocase(line, "values:") || has_prefix_nocase(line, "binary:")) {
                    // Going back lets the main loop read the keyword line again and start the
                    // value section.
                    file_seek(file, before);
                    break;
                }
                add_variable(r, line);
                made++;
            }
        } else if (has_prefix_nocase(line, "values:") || has_prefix_nocase(line, "binary:")) {
            if (!r.cur) {
                StreamPrintf(ErrorStream, "Error: no plot name given\n");
                ok = false;
                break;
            }
            // The keyword's first letter tells ASCII from binary. read_line stopped just past the
            // newline, so the file stands at the first byte of the values.
            read_values(r, line[0] != 'v' && line[0] != 'V');
        } else if (blank(line)) {
            // Such a line is usual after ASCII values, where the line end behind the last number
            // is still unread.
            continue;
        } else {
            StreamPrintf(ErrorStream, "Error: strange line in rawfile -- load aborted\n");
            ok = false;
        }
    }
    std::fclose(file);
    if (g_output_hooks.popControl)
        g_output_hooks.popControl();
    if (g_output_hooks.restoreStreams)
        g_output_hooks.restoreStreams(streams);
    if (!ok) {
        // A failed load gives up the plots already completed as well, not just the current one.
        r.free_all();
        return nullptr;
    }
    // The last plot has no "Plotname:" line after it to finish it. A file with no plots gives
    // null, just as a failure does.
    r.finish_plot();
    return r.done;
}
