// Printed listings: page banners, SPICE2 column headings, re-sampling at the print step and
// engineering notation.
#include "output/listing.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "input/inpckt.h"
#include "kernel/cktdefs.h"
#include "kernel/simiface.h"
#include "output/cmath.h"
#include "output/outpage.h"
#include "output/outsim.h"
#include "output/vecdefs.h"

// Formats printed pages: banner, column headings, values in engineering notation and transient
// data re-sampled at the print step. ft_print_header must come before ft_resample for the same
// page, because it sets ft_heading_index and ft_resample works only when that is 0. The re-sampled
// copies are held in file-level storage, so a later re-sampling frees those of the page before.
int ft_heading_index = 9;

// The position is the heading index, so the order must not change. Entries 3 to 8 are also the
// plot names that heading_of compares with.
static const char *const analysis_titles[] = {
    "TRANSIENT ANALYSIS",
    "AC ANALYSIS",
    "DC TRANSFER CURVES",
    "DISTORTION - 2nd harmonic",
    "DISTORTION - 3rd harmonic",
    "DISTORTION - IM: f1+f2",
    "DISTORTION - IM: f1-f2",
    "DISTORTION - IM: 2f1-f2",
    "Noise Spectral Density Curves - (V^2 or A^2)/Hz",
    "UNKNOWN ANALYSIS",
};

void ft_engfmt(int extraDigits, char *out, size_t size, double value)
{
    static const char *const letters[] = {"", "F", "P", "N", "U", "M", "", "K", "Meg", "G"};
    if (!out || size == 0)
        return;
    double ax = std::fabs(value);
    // Values outside the range of the suffixes get an exponent, except that those below 1e-30
    // print as "0" unless two or more extra digits are asked for.
    if (ax >= 9.99e11 || ax < 1e-15) {
        if (ax >= 1e-30 || extraDigits >= 2) {
            int precision = 2 + extraDigits;
            std::snprintf(out, size, "%1.*E", precision < 0 ? 0 : precision, value);
        } else {
            std::snprintf(out, size, "0");
        }
        return;
    }
    double scale = 1e-15;
    int index = 0;
    // Finds the suffix by steps of 1000. For 4.7e-9 the scale stops at 1e-6 with index 3; one step
    // back gives 1e-9, so the mantissa is 4.7 and the text "4.70N".
    while (scale < ax) {
        scale *= 1000.0;
        index++;
    }
    scale /= 1000.0;
    double mantissa = ax / scale;
    // A mantissa that would round to 1000 moves to the next suffix: 999.7 becomes 0.9997 with K
    // and prints as "1.00K". Exactly 1e-15, which never enters the loop, is put right here too.
    if (mantissa >= 999.5) {
        mantissa /= 1000.0;
        scale *= 1000.0;
        index++;
    }
    if (value < 0)
        mantissa = -mantissa;
    double am = std::fabs(mantissa);
    // The precision gives three significant digits, as in 4.70, 47.0 and 470, before extraDigits
    // is added; a negative extraDigits drops all decimals.
    int width = am > 100 ? 3 : am > 10 ? 2 : 1;
    int precision = am > 100 ? 0 : am > 10 ? 1 : 2;
    precision = extraDigits < 0 ? 0 : precision + extraDigits;
    const char *letter = index >= 1 && index <= 9 ? letters[index] : "";
    std::snprintf(out, size, "%*.*f%s", width, precision, mantissa, letter);
}

static double circuit_celsius()
{
    SimCircuit *ckt = out_current_circuit(nullptr);
    // Without a circuit the nominal temperature stands in.
    return ckt ? ckt->temperature - 273.15 : 27.0;
}

static int heading_of(const char *plotName)
{
    if (!plotName)
        return 9;
    static const char *const names[] = {"transient", "acan", "DCtransferCurve"};
    for (int i = 0; i < 3; i++)
        if (std::strcmp(plotName, names[i]) == 0)
            return i;
    for (int i = 3; i <= 8; i++)
        if (std::strcmp(plotName, analysis_titles[i]) == 0)
            return i;
    return 9;
}

void ft_print_header(Plot *plot, int width)
{
    const char *date = plot && plot->date ? plot->date : "";
    const char *name = ckt_simulator.name ? ckt_simulator.name : "";
    const char *version = out_simulator_version();
    // Shares the width left by the texts among the four runs of stars. At width 80, with 30
    // characters of date, name and version, a is (80 - 30 - 8 - 2) / 4 = 10.
    long a = (long(width) - long(std::strlen(version)) - long(std::strlen(name)) - long(std::strlen(date)) -
              long(std::strlen(" 8/4/95 ")) - 2) / 4;
    // A negative count would become a huge size_t when the string is built.
    if (a < 0)
        a = 0;
    if (a > 31)
        a = 31;
    std::string run(size_t(a), '*');
    run += ' ';
    const char *r = run.c_str();

    if (g_option_t)
        out_page_text(">>> -t Command Line option suppresses date, version, and other run-specific output");
    else
        out_page_printf("%s%s %s%s %s%s%s%s", r, date, r, name, version, r, " 8/4/95 ", r);
    out_page_text("\n\n");
    out_page_printf("   %s", plot && plot->title ? plot->title : "");
    out_page_text("\n\n");

    int index = heading_of(plot ? plot->name : nullptr);
    double celsius = circuit_celsius();
    // A noise page prints its own title line and then goes on as an AC page, so the shared index
    // ends at 1.
    if (index == 8) {
        out_page_printf("   %s       Temperature = %g Deg C ***** \n", analysis_titles[8], celsius);
        index = 1;
    }
    ft_heading_index = index;
    out_page_printf(" %s    %s       Temperature = %g Deg C ***** ", r, analysis_titles[index], celsius);
    out_page_text("\n\n");
    std::string line = " ";
    if (width > 1)
        line.append(size_t(width - 1), '*');
    out_page_text(line);
    out_page_text("\n\n");
}

void ft_colname_diff(std::string &name)
{
    size_t minus = name.find('-');
    if (minus == std::string::npos || name.find('(') == std::string::npos)
        return;
    size_t open = name.find('(', minus);
    if (open == std::string::npos)
        return;
    // The first ")" must come before the minus. In "v(a)-v(b)" it is at 3 and the second "(" at 6,
    // so "v(a" and "b)" are joined by a comma; "v(a-b)-v(c)" stays as it is.
    size_t close = name.find(')');
    if (close == std::string::npos || close == 0 || close > minus)
        return;
    name = name.substr(0, close) + "," + name.substr(open + 1);
}

struct HeadingRow {
    const char *prefix;
    const char *replacement;
    size_t start;
};

static const HeadingRow heading_rows[] = {
    {"I(PH", "IP", 2},     {"I(MAG", "I", 4},   {"I(IMAG", "II", 4}, {"I(REAL", "IR", 4},
    {"I(DB", "IDB", 1},    {"PH(V", "VP", 2},   {"MAG(V", "V", 4},   {"IMAG(V", "VI", 4},
    {"REAL(V", "VR", 4},   {"DB(V", "VDB", 1},
};

std::string ft_print_colname(const char *vectorName, int vectorType, int isComplex)
{
    SimTimeSlice();
    std::string name = vectorName ? vectorName : "";
    ft_colname_diff(name);
    for (char &c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // Relies on the upper-casing above. "MAG(V1#BRANCH)" becomes "I(MAG(V1)", which the I(MAG row
    // then turns into "I(V1)".
    if (vectorType == SV_CURRENT && (name.empty() || name[0] != 'I'))
        name = "I(" + name.substr(0, name.find('#')) + ")";
    for (const HeadingRow &row : heading_rows) {
        size_t n = std::strlen(row.prefix);
        if (name.compare(0, n, row.prefix) != 0)
            continue;
        name = row.replacement + name.substr(n);
        size_t len = name.size();
        // Replacing the prefix drops an opening parenthesis, so a closing one is left over:
        // "MAG(V(1))" becomes "V(1))", and its last character is blanked.
        if (len >= 2 && name[len - 2] == ')') {
            if (len >= 3 && name[len - 3] == ')')
                name[len - 2] = ' ';
            else if (name[len - 1] == ')')
                name[len - 1] = ' ';
        }
        break;
    }
    // A heading wider than its column is kept whole and set off by one blank.
    std::string text = name.size() > 15 ? name + " " : out_format("%-16.15s", name.c_str());
    if (isComplex)
        text += "IMAGINARY\t\t";
    return text;
}

std::string ft_print_colheads(DataVector *const *items, int first, int end)
{
    std::string line;
    for (int i = first; i < end; i++)
        line += ft_print_colname(items[i]->name, items[i]->type, !isreal(items[i]));
    line += "\tINDEX";
    return line;
}

static DataVector **resampled = nullptr;
static int resampled_count = 0;

static void free_copy(DataVector *v)
{
    vtmem_free(&v->name);
    vtmem_free(&v->realData);
    vtmem_free(&v->complexData);
    vtmem_free(&v->colourName);
    vtmem_free(&v);
}

void ft_free_resampled()
{
    for (int i = 0; i < resampled_count; i++)
        if (resampled[i])
            free_copy(resampled[i]);
    vtmem_free(&resampled);
    resampled_count = 0;
}

static int interpolation_order()
{
    int order = 1;
    if (ft_curckt && ft_curckt->currentOptions)
        order = reinterpret_cast<Task *>(ft_curckt->currentOptions)->interpOrder;
    if (order <= 0)
        order = 1;
    if (order > 9)
        order = 10;
    return order;
}

DataVector **ft_resample(DataVector **items, int count, int *length)
{
    // Returning the items leaves *length unwritten; it is set only when copies are returned.
    if (ft_heading_index != 0 || !plot_cur || count <= 0)
        return items;
    double start = plot_cur->start, stop = plot_cur->stop, step = plot_cur->step;
    if (step == 0.0) {
        StreamPrintf(OutputStream, "Step size is zero\n");
        return nullptr;
    }
    if (stop < start) {
        StreamPrintf(OutputStream, "Simulation stopped before TSTART.\n");
        return nullptr;
    }
    int points = int((stop - start) / step + 0.5) + 1;
    ft_free_resampled();
    // One complex or empty item is enough to keep the whole page as it is, since the columns must
    // share a scale.
    for (int i = 0; i < count; i++)
        if (!isreal(items[i]) || !items[i]->realData)
            return items;
    resampled = static_cast<DataVector **>(vtmem_calloc(size_t(count), sizeof(DataVector *)));
    resampled_count = count;
    for (int i = 0; i < count; i++) {
        DataVector *copy = vec_copy(items[i]);
        vtmem_free(&copy->realData);
        copy->realData = static_cast<double *>(vtmem_calloc(size_t(points), sizeof(double)));
        copy->length = points;
        resampled[i] = copy;
    }
    double *scale = resampled[0]->realData;
    double t = start;
    for (int k = 0; k < points; k++) {
        scale[k] = t;
        t += step;
    }
    int order = interpolation_order();
    const DataVector *oldScale = items[0];
    for (int i = 1; i < count; i++) {
        const DataVector *item = items[i];
        // Only points present in both the scale and the item are read.
        int n = item->length < oldScale->length ? item->length : oldScale->length;
        double *out = resampled[i]->realData;
        if (n <= 0)
            continue;
        if (n >= 2 && points >= 2) {
            // n points allow a degree of at most n - 1, so order 3 with two points falls to 1.
            int d = order < n - 1 ? order : n - 1;
            ft_interpolate(item->realData, out, oldScale->realData, n, scale, points, d);
            continue;
        }
        // Too few points for a fit: linear between the neighbouring old points.
        const double *x = oldScale->realData, *y = item->realData;
        for (int k = 0; k < points; k++) {
            double s = scale[k];
            int j = 0;
            // j stops at n - 2 so that x[j + 1] exists; a time past the last old point extends the
            // last interval.
            while (j + 2 < n && x[j + 1] < s)
                j++;
            // The test of n comes first because x[1] does not exist for a single point; equal
            // times would divide by zero.
            if (n == 1 || x[j + 1] == x[j])
                out[k] = y[j];
            else
                out[k] = y[j] + (y[j + 1] - y[j]) * (s - x[j]) / (x[j + 1] - x[j]);
        }
    }
    *length = points;
    return resampled;
}
