// Character-cell plots: the x scale down the page, one text row per point, the values across it
// between numbered frames, on the paged output.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/graf.h"
#include "output/outpage.h"
#include "output/plotcmd.h"
#include "output/vecdefs.h"

// Draws curves as text with one row for each point of the scale. ft_agraf widens the value limits
// to whole steps of a power of ten, lays a grid of dotted frames, interpolates the curves at each
// row's x and puts their characters into the cells chosen by agraf_column. The rows are held in
// memory until all are done, so a bad scale found halfway ends the plot before anything reaches
// the page. Header, legend, frame numbers and rows are then written in that order, with page
// breaks between rows.
static const char PLOT_CHARS[] = "+*=$%!0123456789";

int agraf_column(double value, const double *limits, int width, int start, int log)
{
    // The value is clamped to the limits, then lo maps to column `start` and hi to column `width`,
    // so a row needs width + 1 cells. With limits 0 and 10, start 0 and width 60, 2.5 lands in
    // column 15. A log request with a limit or value that is not positive falls back to the linear
    // scale.
    double lo = limits[0], hi = limits[1];
    if (value < lo)
        value = lo;
    if (value > hi)
        value = hi;
    double f;
    if (log && lo > 0 && value > 0)
        f = (std::log10(value) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
    else
        f = hi > lo ? (value - lo) / (hi - lo) : 0.0;
    return gr_int(start + f * (width - start));
}

static double real_at(const DataVector *v, int i) { return isreal(v) ? v->realData[i] : v->complexData[i].real; }

static void put_text(std::string &line, int column, const std::string &text, int limit)
{
    for (size_t k = 0; k < text.size(); k++) {
        // Characters outside the line or at `limit` and beyond are dropped, so the line keeps its
        // length.
        long c = column + long(k);
        if (c < 0 || c >= limit || c >= long(line.size()))
            continue;
        line[size_t(c)] = text[k];
    }
}

// A text cut to length and centred in W columns.
static std::string centred(const std::string &text, int cut, int W)
{
    std::string t = text.substr(0, size_t(cut > 0 ? cut : 0));
    // A 10-character text in W = 80 gets (80 - 10 - 2) / 2 + 1 = 35 leading blanks.
    int blanks = (W - int(t.size()) - 2) / 2 + 1;
    return std::string(size_t(blanks > 0 ? blanks : 0), ' ') + t;
}

// The sign takes the place of the leading blank, which keeps columns of mixed signs aligned.
static std::string x_text(double value) { return out_format(value < 0 ? "%.3e " : " %.3e ", value); }

void ft_agraf(const double *xlims, const double *ylims, DataVector *scale, Plot *plot, DataVector *vectors,
              double /*xdelta*/, double /*ydelta*/, int xlog, int ylog, int nointerp)
{
    char zero[32];
    std::snprintf(zero, sizeof zero, "%1.1e", 0.0);
    // "0.0e+00" has 7 characters, giving w0 = 0 and a margin of 11, the width of one x_text. A
    // platform that prints three exponent digits gives w0 = 1 and a margin of 12.
    int w0 = int(std::strlen(zero)) - 7;
    int margin = w0 + 11;
    int single = margin;
    int32_t flag = 0;
    // The first curve's values get a column of their own beside the x values, unless that is
    // switched off or the curve is the scale itself.
    bool valueColumn = !cp_getvar("noasciiplotvalue", VAR_BOOL, &flag, sizeof flag) && !vec_same(vectors, scale);
    if (valueColumn)
        margin *= 2;
    int width = 80, height = 60;
    if (!cp_getvar("width", VAR_NUMBER, &width, sizeof width))
        width = 80;
    width -= margin + 7;
    if (!cp_getvar("height", VAR_NUMBER, &height, sizeof height) || height < 1)
        height = 60;
    bool nobreak = cp_getvar("nobreak", VAR_BOOL, &flag, sizeof flag) || ft_nopage;

    if (scale->length < 2) {
        StreamPrintf(ErrorStream, "Error: asciiplot can't handle scale with length < 2\n");
        return;
    }
    std::vector<DataVector *> curves;
    for (DataVector *v = vectors; v; v = v->chain) {
        int k = int(curves.size());
        // sizeof counts the terminating null, hence the - 1. Curves beyond the sixteenth all share
        // '#'. The character is kept in the vector for the rows and the legend.
        v->lineStyle = k < int(sizeof PLOT_CHARS) - 1 ? PLOT_CHARS[k] : '#';
        curves.push_back(v);
    }
    if (xlims[0] > xlims[1] || ylims[0] > ylims[1]) {
        StreamPrintf(ErrorStream, "ft_agraf: Internal Error: bad limits %lg, %lg, %lg, %lg\n", xlims[0], xlims[1],
                     ylims[0], ylims[1]);
        return;
    }
    if (width < 8)
        width = 8;  // a page too narrow for any grid still gets a field
    // the field holds a row of the width for each point
    if (!vtmem_can_have((double(scale->length) + 1.0) * (double(width) + double(margin) + 8), 1)) {
        StreamPrintf(ErrorStream, "Error: asciiplot: can't allocate rows of %d characters.\n", width);
        return;
    }

    double ylo = ylims[0], yhi = ylims[1];
    double span = yhi == 0 ? -ylo : ylo == 0 ? yhi : yhi - ylo;
    int mag = span > 0 ? gr_int(std::floor(std::log10(span))) : 0;
    double p = std::pow(10.0, mag);
    // Limits 0.3 and 4.7 span 4.4, so the step is 10^0 and the frame range widens to 0 to 5, with
    // dst = 5.
    int lmt = gr_int(std::floor(ylo / p)), hmt = gr_int(std::ceil(yhi / p));
    double limits[2] = {lmt * p, hmt * p};
    int dst = hmt - lmt;
    if (dst == 11)
        dst = 12;
    // A single step would leave no inner frames, so it is split into ten of the next lower decade.
    // Limits 0 to 1 become 0 to 10 with mag -1, five intervals and frames at 0, 0.2, 0.4 and so
    // on; `limits` itself need not change.
    if (dst == 1) {
        dst = 10;
        lmt *= 10;
        hmt *= 10;
        mag--;
    }
    if (dst < 1)
        dst = 1;
    int nsp = 0;
    for (int k : {4, 5, 6, 7})
        if (!nsp && dst % k == 0)
            nsp = k;
    for (int k : {2, 3})
        if (!nsp && dst % k == 0)
            nsp = k;
    if (!nsp)
        nsp = 4;
    int spacing = width / nsp;
    int rowLength = width + 1;
    // The width is cut to a multiple of the spacing so that frames and curves use the same scale.
    // With 51 columns and 5 intervals the spacing is 10 and the width 50, and both the last frame
    // and the upper limit fall in column 50.
    width = nsp * spacing;

    int n = scale->length;
    std::vector<std::string> field(size_t(n) + 1, std::string(size_t(rowLength), ' '));
    size_t lineLength = size_t(rowLength + margin + 7);
    std::string ticks(lineLength, '-'), numbers(lineLength, ' ');
    int lastTick = 0;
    int jstep = dst / nsp > 0 ? dst / nsp : 1;
    for (int j = lmt, c = 0; j <= hmt; j += jstep, c += spacing) {
        for (int r = 0; r < n; r++)
            if (c < rowLength)
                field[size_t(r)][size_t(c)] = '.';
        int tick = c + margin + 2 * w0;
        if (tick < int(ticks.size())) {
            ticks[size_t(tick)] = '|';
            lastTick = tick;
        }
        double value = j * std::pow(10.0, mag);
        std::string text = out_format("%.2e", value);
        put_text(numbers, c + margin - w0 - 1 - (value < 0 ? 1 : 0), text, int(numbers.size()));
    }
    ticks.resize(size_t(lastTick) + 1);
    put_text(numbers, 1, scale->name ? scale->name : "", single - 2);
    if (valueColumn)
        put_text(numbers, single + 1, curves[0]->name ? curves[0]->name : "", margin - 2);

    std::vector<double> firstValues(static_cast<size_t>(n), 0.0);
    int l = 0, u = 0;
    for (int i = 0; i < n; i++) {
        // Without nointerp the rows are evenly spaced, by ratio on a log axis: 1 to 1000 in 4 rows
        // gives 1, 10, 100, 1000. The length check above keeps n - 1 from being zero.
        double x;
        if (nointerp)
            x = real_at(scale, i);
        else if (xlog && xlims[0] > 0 && xlims[1] > 0)
            x = xlims[0] * std::pow(10.0, double(i) / (n - 1) * std::log10(xlims[1] / xlims[0]));
        else
            x = xlims[0] + (xlims[1] - xlims[0]) / (n - 1) * i;
        // The search resumes from the previous row's lower point because x rises from row to row.
        // For a scale 0, 1, 2, 3 and x = 1.5 it stops at u = 2 and steps back to l = 1; an exact
        // hit leaves l equal to u.
        u = l;
        while (u < n - 1 && real_at(scale, u) < x)
            u++;
        l = u;
        if (real_at(scale, l) > x && l > 0)
            l--;
        if (real_at(scale, u) < real_at(scale, l)) {
            StreamPrintf(ErrorStream, "Error: X scale (%s) not monotonic\n", scale->name);
            return;
        }
        double xl = real_at(scale, l), xu = real_at(scale, u);
        for (size_t k = 0; k < curves.size(); k++) {
            DataVector *v = curves[k];
            // A curve shorter than the scale repeats its last value, and an empty one is skipped.
            int li = l < v->length ? l : v->length - 1, ui = u < v->length ? u : v->length - 1;
            if (li < 0)
                continue;
            // Equal scale values would divide by zero, so the lower point is taken as it stands.
            double y = xl == xu ? real_at(v, li) : real_at(v, li) + (real_at(v, ui) - real_at(v, li)) * (x - xl) / (xu - xl);
            if (k == 0)
                firstValues[size_t(i)] = y;
            int column = agraf_column(y, limits, width, 0, ylog);
            if (column < 0 || column >= rowLength)
                continue;
            char &cell = field[size_t(i)][size_t(column)];
            // Each curve writes one cell per row, so a cell that already holds a character means
            // two curves meet there, shown as 'X'.
            cell = cell == ' ' || cell == '.' ? char(v->lineStyle) : 'X';
        }
    }

    int W = width + 1 + margin;
    std::string dashes(size_t(W), '-');
    out_page_init();
    out_page_text(dashes + "\n");
    out_page_text(centred(plot && plot->title ? plot->title : "", width + margin, W) + "\n");
    std::string nameDate = std::string(plot && plot->name ? plot->name : "") + " " + (plot && plot->date ? plot->date : "");
    out_page_text(centred(nameDate, width + margin, W) + "\n\n");
    int perLine = (margin + n - 8) / 20;
    if (perLine < 1)
        perLine = 1;
    int extraLines = 0;
    std::string legend = "Legend:  ";
    for (size_t k = 0; k < curves.size(); k++) {
        legend += out_format("%c = %-17s", char(curves[k]->lineStyle), curves[k]->name ? curves[k]->name : "");
        if ((k + 1) % size_t(perLine) == 0 && k + 1 < curves.size()) {
            legend += "\n         ";
            extraLines++;
        }
    }
    out_page_text(legend + "\n" + dashes + "\n");
    out_page_text(numbers + "\n" + ticks + "\n");
    // Eight lines come before the first row when the legend fits on one, so `lines` is the number
    // of the line about to be printed.
    int lines = 9 + extraLines;
    for (int i = 0; i < n; i++) {
        // This repeats the formula of the interpolation loop; the two must stay the same or the
        // printed x will not belong to the row's values.
        double x = nointerp ? real_at(scale, i)
                   : xlog && xlims[0] > 0 && xlims[1] > 0
                       ? xlims[0] * std::pow(10.0, double(i) / (n - 1) * std::log10(xlims[1] / xlims[0]))
                       : xlims[0] + (xlims[1] - xlims[0]) / (n - 1) * i;
        std::string row = x_text(x);
        if (valueColumn)
            row += x_text(firstValues[size_t(i)]);
        row += field[size_t(i)];
        out_page_text(row + "\n");
        // The break closes the page with the frames and repeats them on the next, five lines in
        // all. The last row gets none, as the closing frames follow it directly.
        if (lines % height == 0 && i != n - 1 && !nobreak) {
            out_page_text(ticks + "\n" + numbers + "\n\f\n" + numbers + "\n" + ticks + "\n");
            lines += 5;
        }
        lines++;
    }
    out_page_text(ticks + "\n" + numbers + "\n");
}
