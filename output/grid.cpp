// Grids and axes: the choice of each axis when a graph is laid out (whole grid steps, the number
// of lines, the engineering prefix and unit) and the drawing of linear and logarithmic axes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/shellsvc.h"
#include "output/display.h"
#include "output/graf.h"
#include "output/vecdefs.h"

// Turns the limits and viewport of a graph into numbered axes, then draws lines, numbers and
// labels from the result. gr_fixgrid hands polar and Smith grids to their own set-up and sends
// each other axis through gr_log_axis or gr_lin_axis, which fill the graph's GraphAxis and pass
// back limits rounded to whole steps. gr_draw_grid works from those GraphAxis fields, so the
// layout has to come first. Numbers along a linear axis are small integers; the power of ten they
// leave out is carried by the axis label.
static double lg(double v) { return v > 0 ? std::log10(v) : -HUGE_VAL; }

// The limits stored in graph are replaced by the rounded ones, so data scaled afterwards fits the
// grid lines. Equal limits pass the check, since the axis routines widen them; reversed ones leave
// the graph's layout as it was.
void gr_fixgrid(listgraph *graph, double xdelta, double ydelta, int xtype, int ytype)
{
    DevSetColor(1);
    DevSetLinestyle(1);
    if (graph->xmax < graph->xmin || graph->ymax < graph->ymin) {
        StreamPrintf(ErrorStream, "gr_fixgrid: Internal Error - bad limits: %lg, %lg, %lg, %lg\r\n", graph->xmin,
                     graph->xmax, graph->ymin, graph->ymax);
        return;
    }
    if (graph->grid_type == GRID_POLAR) {
        graph->circular = 1;
        polargrid(graph);
        return;
    }
    if (graph->grid_type == GRID_SMITH) {
        graph->circular = 1;
        gr_smith_setup(graph);
        return;
    }
    graph->circular = 0;
    double lo = graph->xmin, hi = graph->xmax;
    if (graph->grid_type == GRID_LOGLOG || graph->grid_type == GRID_XLOG)
        gr_log_axis(graph, &lo, &hi, xtype, 0);
    else
        gr_lin_axis(graph, &lo, &hi, xdelta, xtype, 0);
    graph->xmin = lo;
    graph->xmax = hi;
    lo = graph->ymin;
    hi = graph->ymax;
    if (graph->grid_type == GRID_LOGLOG || graph->grid_type == GRID_YLOG)
        gr_log_axis(graph, &lo, &hi, ytype, 1);
    else
        gr_lin_axis(graph, &lo, &hi, ydelta, ytype, 1);
    graph->ymin = lo;
    graph->ymax = hi;
}

// Only multiples of three from -18 to 18 have an entry; for other magnitudes the null result makes
// gr_lin_axis write the exponent itself.
static const char *engineering_prefix(int mag)
{
    struct Prefix { int mag; const char *text; };
    static const Prefix prefixes[] = {{-18, "a"}, {-15, "f"}, {-12, "p"}, {-9, "n"}, {-6, "u"}, {-3, "m"}, {0, ""},
                                      {3, "K"},   {6, "M"},   {9, "G"},   {12, "T"}, {15, "P"}, {18, "E"}};
    for (const Prefix &p : prefixes)
        if (p.mag == mag)
            return p.text;
    return nullptr;
}

static bool divides(int d, int n) { return d != 0 && n % d == 0; }

// Works in units of p, the power of ten at or below the window's width: lmt and hmt are the limits
// in those units, dst their distance, and mag the exponent shown in the label. A limit pair of 0
// and 3.7 gives p = 1, limits 0 and 4 and, with no delta, 2 spaces numbered 0, 2, 4.
void gr_lin_axis(listgraph *graph, double *lo, double *hi, double delta, int type, int axis)
{
    GraphAxis *a = axis ? &graph->y_axis : &graph->x_axis;
    int size = axis ? graph->viewport_height : graph->viewport_width;
    if (delta < 0) {
        StreamPrintf(ErrorStream, "Warning: %cdelta is negative -- ignored\n", axis ? 'y' : 'x');
        delta = 0;
    }
    double l = *lo, h = *hi;
    if (!std::isfinite(l) || !std::isfinite(h)) {
        l = -1;  // no grid is laid out between limits that are not finite
        h = 1;
    }
    // The flag lets this widening happen once per axis, so laying the same graph out again doesn't
    // stretch the window further. Limits both at 5 become 4.999995 and 5.000005.
    if (!a->widened && h - l < 1e-6) {
        a->widened = 1;
        h += std::fabs(h) * 1e-6;
        l -= std::fabs(l) * 1e-6;
    }
    if (!(h - l > 0)) {
        // limits that widening could not part (both 0): the layout needs a finite magnitude
        gr_spread_limits(&l, &h);
    }
    // The grid lines are numbered in ints: a window far narrower than its distance from 0 is
    // spread as the plot command spreads one, and one that still has no such width is the default.
    auto numbered = [](double l, double h) {
        // As p is more than a tenth of the width, a limit within 1e7 widths of 0 is less than
        // about 1e8 units of p, and the later step to ten times finer numbers still fits an int.
        double w = h - l;
        return w > 0 && std::isfinite(w) && std::fabs(l) <= 1e7 * w && std::fabs(h) <= 1e7 * w;
    };
    if (!numbered(l, h)) {
        // Each limit moves outward whatever its sign: -10 becomes -11 and 10 becomes 9 for the low
        // one. A limit of 0 stays.
        l *= l <= 0 ? 1.1 : 0.9;
        h *= h <= 0 ? 0.9 : 1.1;
    }
    if (!numbered(l, h)) {
        l = -1;
        h = 1;
    }
    int mag = gr_int(std::floor(lg(h - l)));
    double p = std::pow(10.0, mag);
    a->mult = 1;
    a->one_decimal = 0;
    // Brings mag to a multiple of three and makes up for it in the printed numbers. For 0 to
    // 25000, mag 4 becomes 3 with mult 10, giving 0, 10, 20, 30 under "K"; for 0 to 250000, mag 5
    // becomes 6 with one decimal, giving 0.0 to 0.3 under "M".
    if (mag % 3 != 0) {
        if ((mag - 1) % 3 == 0) {
            a->mult = 10;
            mag--;
        } else if ((mag + 1) % 3 == 0) {
            a->one_decimal = 1;
            mag++;
        }
    }
    int lmt = gr_int(std::floor(l / p));
    int hmt = gr_int(std::ceil(h / p));
    // A top limit equal to p may divide to slightly more than 1, which ceil would turn into 2 and
    // so double the axis.
    if (std::fabs(h - p) < 1e-19)
        hmt = 1;
    int dst = hmt - lmt;
    // A single unit can't be divided into whole steps, so it's counted in tenths: 0 to 1 becomes 0
    // to 10 with mag -1. That exponent has no prefix, and the label then reads "e-1" before the
    // unit.
    if (dst == 1) {
        dst = 10;
        mag--;
        lmt *= 10;
        hmt *= 10;
        p *= 0.1;
    }
    double newLo = lmt * p, newHi = hmt * p;
    int nsp = 0, spacing = 0;
    if (delta != 0) {
        // With 400 units of viewport, limits 0 to 4 and delta 0.5, there are 8 spaces of 50 each.
        nsp = gr_int((newHi - newLo) / delta);
        spacing = gr_int(size / (newHi - newLo) * delta);
        if (spacing < 1) {
            // lines closer than the device's unit: as many lines as there are units, or more
            StreamPrintf(ErrorStream, "Warning: %cdelta is too small -- ignored\n", axis ? 'y' : 'x');
            delta = 0;
        }
    }
    if (delta == 0) {
        // The first divisor of dst wins, with 5 to 9 tried before 2 to 4, so the lines fall on
        // whole numbers: 10 gives 5 spaces, 8 gives 8, and 4 gives 2. A distance of 11 matches
        // none and gets a line for each number.
        nsp = 0;
        for (int k : {5, 6, 7, 8, 9})
            if (!nsp && divides(k, dst))
                nsp = k;
        for (int k : {2, 3, 4})
            if (!nsp && divides(k, dst))
                nsp = k;
        if (!nsp)
            nsp = 5;
        if (dst == 11 || dst == 13 || dst == 17 || dst == 19)
            nsp = dst;
        spacing = size / nsp;
    }
    // a given delta finer than the line numbers: they grow, but stay below a billion
    while (dst < nsp && std::fmax(std::abs(lmt), std::abs(hmt)) < 1e8) {
        // Scaling mag along with the numbers keeps their values: distance 4 with 8 spaces becomes
        // 40 in tenths, so lines step by 5. The limits handed back were computed earlier and don't
        // change.
        dst *= 10;
        mag--;
        lmt *= 10;
        hmt *= 10;
    }
    // A delta wider than the whole window comes out as no spaces; one is stored, because the
    // drawing divides by this count.
    if (nsp == 0) {
        nsp = 1;
    } else if (delta == 0) {
        // Integer division may leave a remainder, so the viewport shrinks to put the last line on
        // its edge: 403 units in 5 spaces of 80 become 400.
        if (axis)
            graph->viewport_height = nsp * spacing;
        else
            graph->viewport_width = nsp * spacing;
    }
    const char *unit = ft_type_abbrev(type);
    const char *prefix = engineering_prefix(mag);
    char label[sizeof a->axis_label];
    if (unit && prefix)
        std::snprintf(label, sizeof label, "%s%s", prefix, unit);
    else if (unit)
        std::snprintf(label, sizeof label, "e%d%s", mag, unit);
    else
        std::snprintf(label, sizeof label, "e%d", mag);
    std::memcpy(a->axis_label, label, sizeof label);
    a->spacing = spacing;
    a->num_spaces = nsp;
    a->distance = dst;
    a->low_limit = lmt;
    a->high_limit = hmt;
    *lo = newLo;
    *hi = newHi;
}

void gr_log_axis(listgraph *graph, double *lo, double *hi, int /*type*/, int axis)
{
    GraphAxis *a = axis ? &graph->y_axis : &graph->x_axis;
    int size = axis ? graph->viewport_height : graph->viewport_width;
    double l = *lo, h = *hi;
    // Written as negated tests so that NaN limits are replaced too. The top is settled first
    // because the replacement for a bad low limit is derived from it.
    if (!(h > 0) || !std::isfinite(h))
        h = 1.0;
    if (!(l > 0)) {
        // no finite lowest decade: three decades below the top, and say so
        StreamPrintf(ErrorStream,
                     "Warning: %c axis low limit %g is not positive for a log scale; %g used\n",
                     axis ? 'y' : 'x', l, h * 1e-3);
        l = h * 1e-3;
    }
    int lmt = gr_int(std::floor(std::log10(l)));
    int hmt = gr_int(std::ceil(std::log10(h)));
    int decades = hmt - lmt;
    if (decades < 1) {
        decades = 1;
        hmt = lmt + 1;  // one decade, so that the window has a width
    }
    // Integer division thins the minor lines as decades are added: 8 for one decade, 2 for three,
    // none from nine up. Above ten decades the major lines skip as well, so 12 decades are drawn
    // two per step.
    a->subdivisions = 8 / decades;
    a->decades_per_step = decades > 10 ? decades / 8 + 1 : 1;
    a->step_pixels = size * a->decades_per_step / decades;
    a->high_decade = hmt;
    a->low_decade = lmt;
    *lo = std::pow(10.0, lmt);
    *hi = std::pow(10.0, hmt);
}

// A grid line at offset pos of one axis.
static void axis_line(listgraph *graph, int axis, int pos)
{
    // Only the line is dropped for this grid type; axis_number doesn't test it, so the numbers
    // still appear.
    if (graph->grid_type == GRID_NONE)
        return;
    if (axis == 0)
        DevDrawLine(graph->viewport_x + pos, graph->viewport_y, graph->viewport_x + pos,
                    graph->viewport_y + graph->viewport_height);
    else
        DevDrawLine(graph->viewport_x, graph->viewport_y + pos, graph->viewport_x + graph->viewport_width,
                    graph->viewport_y + pos);
}

static void axis_number(listgraph *graph, int axis, int pos, const char *text)
{
    int length = int(std::strlen(text));
    // Numbers are centred under their line on the x axis, while on the y axis they end one cell
    // left of the viewport.
    if (axis == 0)
        DevDrawText(text, graph->viewport_x + pos - (length / 2) * graph->font_width, int(2.5 * graph->font_height));
    else
        DevDrawText(text, graph->viewport_x - (length + 1) * graph->font_width,
                    graph->viewport_y + pos - graph->font_height / 2);
}

void gr_draw_lin_axis(listgraph *graph, GraphAxis *a, int axis)
{
    if (a->high_limit >= a->low_limit && a->num_spaces > 0) {
        int step = a->distance / a->num_spaces;
        if (step < 1 && a->num_spaces != 1)
            step = 1;  // a given delta finer than a grid number: one line per number
        // The 64-bit counter leaves room for limits near a billion to be stepped past the end and
        // multiplied by mult.
        for (long long j = a->low_limit, pos = 0; j <= a->high_limit; pos += a->spacing) {
            // The line through zero gets style 0 to stand out from the rest.
            DevSetLinestyle(j == 0 ? 0 : 1);
            axis_line(graph, axis, int(pos));
            char text[32];
            if (a->one_decimal)
                std::snprintf(text, sizeof text, "%.1lf", double(j) * 0.1);
            else
                std::snprintf(text, sizeof text, "%lld", j * a->mult);
            axis_number(graph, axis, int(pos), text);
            j += step;
            // With one space, step equals the whole distance; the extra increment passes
            // high_limit, so only the line at the low limit is drawn.
            if (a->num_spaces == 1)
                j++;
        }
    }
    int length = int(std::strlen(a->axis_label));
    if (axis == 0) {
        // the unit stands left of the axis name, a cell apart, however long the name
        int x = graph->abs_width - (length + 10) * graph->font_width;
        // The 4 here goes with the 3 in gr_draw_grid's placing of x_label; change them together or
        // the unit and name may collide.
        if (graph->x_label)
            x = std::min(x, graph->abs_width - (int(std::strlen(graph->x_label)) + 4 + length) * graph->font_width);
        DevDrawText(a->axis_label, x, graph->font_height);
    } else {
        DevDrawText(a->axis_label, graph->font_width, int(0.75 * graph->abs_height));
    }
    DevUpdate();
}

void gr_draw_log_axis(listgraph *graph, GraphAxis *a, int axis)
{
    // A step of 0 would keep the loop below from ending.
    int step = a->decades_per_step > 0 ? a->decades_per_step : 1;
    for (int j = a->low_decade, pos = 0; j <= a->high_decade; j += step, pos += a->step_pixels) {
        axis_line(graph, axis, pos);
        char text[16];
        std::snprintf(text, sizeof text, "e%d", j);
        axis_number(graph, axis, pos, text);
        // Minor lines after the top decade would fall outside the viewport.
        if (j == a->high_decade)
            break;
        for (int r = 1; r <= a->subdivisions; r++) {
            // Rounds even tenths of a decade up to whole multiples: 8 subdivisions give lines at
            // 2, 3, 4, 5, 7, 8 and 9, and 2 give just 5. The multiple 10 is the next decade's own
            // line.
            int k = int(std::ceil(10.0 * r / a->subdivisions));
            if (k == 10)
                break;
            axis_line(graph, axis, int(std::log10(double(k)) * a->step_pixels + pos));
        }
    }
    DevUpdate();
}

void gr_draw_grid(listgraph *graph)
{
    DevSetColor(1);
    DevSetLinestyle(1);
    bool round = graph->grid_type == GRID_POLAR || graph->grid_type == GRID_SMITH;
    if (graph->title && *graph->title) {
        // centred in the top row, over the legend
        int length = int(std::strlen(graph->title));
        // A title too long to centre starts one cell from the left edge instead of at a negative
        // position.
        int x = std::max(graph->font_width, (graph->abs_width - length * graph->font_width) / 2);
        DevDrawText(graph->title, x, graph->abs_height - graph->font_height);
    }
    if (graph->x_label)
        DevDrawText(graph->x_label, graph->abs_width - (int(std::strlen(graph->x_label)) + 3) * graph->font_width,
                    graph->font_height);
    if (graph->y_label)
        DevDrawText(graph->y_label, graph->font_width, round ? graph->abs_height * 3 / 4 : graph->abs_height / 2);
    switch (graph->grid_type) {
    case GRID_LOGLOG:
    case GRID_XLOG:
        gr_draw_log_axis(graph, &graph->x_axis, 0);
        break;
    case GRID_POLAR:
        gr_draw_polar(graph);
        break;
    case GRID_SMITH:
        smithgrid(graph);
        break;
    default:
        gr_draw_lin_axis(graph, &graph->x_axis, 0);
        break;
    }
    // The axes are chosen separately so that one can be logarithmic and the other linear. Polar
    // and Smith grids were drawn whole by the first switch and must not reach the linear default
    // here.
    switch (graph->grid_type) {
    case GRID_LOGLOG:
    case GRID_YLOG:
        gr_draw_log_axis(graph, &graph->y_axis, 1);
        break;
    case GRID_POLAR:
    case GRID_SMITH:
        break;
    default:
        gr_draw_lin_axis(graph, &graph->y_axis, 1);
        break;
    }
}
