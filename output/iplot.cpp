// Incremental plots: the graphs of "iplot" records, made after 20 output points of a run and
// extended point by point, growing their window when a value falls outside it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "input/inpckt.h"
#include "output/display.h"
#include "output/graf.h"
#include "output/outhooks.h"
#include "output/vecdefs.h"

// Draws the vectors of a running plot while its points arrive. For each point gr_iplot_point walks
// the records in dbs, marks a record's vectors with VF_PLOT_MARK, lets iplot build or extend the
// graph, stores a new graph's id in the record and clears the marks. The marks carry the selection
// to the drawing code, so they must be off again before the next record is handled. At the end of
// a run gr_iplot_end gives the graphs their own copies of the vectors.
DebugRecord *dbs = nullptr;

// Frees one record with its nextCondition chain. nextEntry is not followed, so a record still in
// the dbs list must be unlinked first.
void ft_freedebugs(DebugRecord *record)
{
    while (record) {
        DebugRecord *next = record->nextCondition;
        vtmem_free(&record->leftName);
        vtmem_free(&record->rightName);
        vtmem_free(&record);
        record = next;
    }
}

static bool is_iplot(const DebugRecord *d) { return d->kind == DB_IPLOT || d->kind == DB_IPLOTALL; }

static void debug_line(const char *format, double a, double b = 0, double c = 0, double d = 0)
{
    if (ft_debug.graf)
        StreamPrintf(ErrorStream, format, a, b, c, d);
}

static void mark_all(Plot *plot, int clear)
{
    for (DataVector *v = plot->vectors; v; v = v->next)
        v->flags = uint16_t(clear ? v->flags & ~VF_PLOT_MARK : v->flags | VF_PLOT_MARK);
}

void gr_iplot_select(Plot *plot, DebugRecord *record, int clear)
{
    if (record->kind == DB_IPLOTALL) {
        mark_all(plot, clear);
        return;
    }
    for (DebugRecord *d = record; d; d = d->nextCondition) {
        if (d->kind == DB_IPLOTALL) {
            mark_all(plot, clear);
            continue;
        }
        const char *name = d->leftName ? d->leftName : "";
        DataVector *v = vec_find_in_plot(name, plot);
        // A vector that belongs to another plot counts as missing, so its flags stay untouched.
        // The name "0" gets no warning.
        if (v && v->plot == plot)
            v->flags = uint16_t(clear ? v->flags & ~VF_PLOT_MARK : v->flags | VF_PLOT_MARK);
        else if (std::strcmp(name, "0") != 0)
            StreamPrintf(ErrorStream, "Warning: node %s non-existent in %s.\n", name, plot->name ? plot->name : "");
    }
}

// Equal limits are spread before any logarithm or division sees them: a curve that stays 0
// must neither take lg(0) nor give a zero-width window.
void gr_spread_limits(double *lo, double *hi)
{
    if (*lo == 0.0 && *hi == 0.0) {
        *lo = -1.0;
        *hi = 1.0;
        return;
    }
    // The factors depend on the sign so that lo ends below hi: 5 and 5 become 4.5 and 5.5, while
    // -5 and -5 become -5.5 and -4.5.
    if (*lo == *hi) {
        *lo *= *lo <= 0 ? 1.1 : 0.9;
        *hi *= *hi <= 0 ? 0.9 : 1.1;
    }
}

static void new_iplot_graph(Plot *plot, DataVector *scale, int marked)
{
    // The y limits start inverted, so the first marked vector replaces both.
    double xlims[2], ylims[2] = {HUGE_VAL, -HUGE_VAL};
    vec_min_max(scale, 1, &xlims[0], &xlims[1]);
    DataVector *first = nullptr;
    int ytype = plot->vectors ? plot->vectors->type : 0;
    for (DataVector *v = plot->vectors; v; v = v->next) {
        if (!(v->flags & VF_PLOT_MARK))
            continue;
        if (!first)
            first = v;
        double lo, hi;
        vec_min_max(v, 1, &lo, &hi);
        ylims[0] = std::fmin(ylims[0], lo);
        ylims[1] = std::fmax(ylims[1], hi);
        if (v->type != ytype)
            ytype = 0;
    }
    gr_spread_limits(&xlims[0], &xlims[1]);
    gr_spread_limits(&ylims[0], &ylims[1]);
    debug_line("iplot: after 5, xlims = %G, %G, ylims = %G, %G\n\r", xlims[0], xlims[1], ylims[0], ylims[1]);
    int widest = 0;
    for (DataVector *v = plot->vectors; v; v = v->next)
        if (v->flags & VF_PLOT_MARK)
            widest = std::max(widest, int(std::strlen(v->name)));
    if (!gr_init(xlims, ylims, scale->name, plot->title, nullptr, marked, widest, 0.0, 0.0, GRID_LIN, PLOT_LIN,
                 scale->name, first ? first->name : nullptr, scale->type, ytype, "", "iplot"))
        return;
    for (DataVector *v = plot->vectors; v; v = v->next)
        if (v->flags & VF_PLOT_MARK) {
            gr_add_curve(v, 0);
            plotcurve(v, scale, 1);
        }
}

static double last_real(const DataVector *v)
{
    if (v->length < 1)
        return 0.0;
    return isreal(v) ? v->realData[v->length - 1] : v->complexData[v->length - 1].real;
}

static double real_at(const DataVector *v, int i) { return isreal(v) ? v->realData[i] : v->complexData[i].real; }

// Moves one end of a window outward by factor times its width until it passes value, never
// beyond bound; true when it moved. A window of no width takes the value itself.
static bool grow_end(double &end, double other, double value, double factor, double bound, bool low,
                     const char *debug)
{
    bool moved = false;
    // With factor 2 each step triples the width: for a window of 0 to 10 and a value of 25, the
    // upper end goes to 10 + 2 * 10 = 30 and the loop ends.
    while (low ? end > value : end < value) {
        double next = low ? end - factor * (other - end) : end + factor * (end - other);
        debug_line(debug, end, next);
        moved = true;
        // A width of zero, or one too small to change end in floating point, would loop forever;
        // taking the value ends it.
        if (next == end) {
            end = value;
            break;
        }
        end = next;
        // The bound wins over the value, so the newest point can stay outside the window.
        if (low ? end < bound : end > bound) {
            end = bound;
            break;
        }
    }
    return moved;
}

// Grows the window of the current graph to the newest point; true when a limit moved.
static bool grow_window(Plot *plot, DataVector *scale)
{
    listgraph *g = current_graph;
    double x = last_real(scale);
    debug_line("x = %G\n\r", x);
    double startBound = -HUGE_VAL, stopBound = HUGE_VAL;
    double tstart, tstop, tstep;
    // Only a transient plot whose circuit reports its start and stop gets bounds on x; otherwise
    // the window can grow without limit.
    if (plot->typeName && prefix_nocase("tran", plot->typeName) && ft_curckt &&
        g_output_hooks.tranParams && g_output_hooks.tranParams(ft_curckt, &tstart, &tstop, &tstep)) {
        startBound = tstart;
        stopBound = tstop;
    }
    bool moved = grow_end(g->xmin, g->xmax, x, 2, startBound, true, "resize: xlo %G -> %G\n\r");
    // Clamping to the start bound can lift xmin above xmax; xmax follows so that the width used
    // next is not negative.
    if (g->xmax < g->xmin)
        g->xmax = g->xmin;
    moved |= grow_end(g->xmax, g->xmin, x, 2, stopBound, false, "resize: xhi %G -> %G\n\r");
    for (DataVector *v = plot->vectors; v; v = v->next) {
        if (!(v->flags & VF_PLOT_MARK))
            continue;
        double y = last_real(v);
        debug_line("y = %G\n\r", y);
        // With factor 1.5, a window of -1 to 1 and y = -5 takes two steps: -1 - 1.5 * 2 = -4, then
        // -4 - 1.5 * 5 = -11.5.
        moved |= grow_end(g->ymin, g->ymax, y, 1.5, -HUGE_VAL, true, "resize: ylo %G -> %G\n\r");
        if (g->ymax < g->ymin)
            g->ymax = g->ymin;
        moved |= grow_end(g->ymax, g->ymin, y, 1.5, HUGE_VAL, false, "resize: yhi %G -> %G\n\r");
    }
    return moved;
}

// Returns 1 just when it took the path that builds a graph, which tells the caller to store the id
// of current_graph.
int iplot(Plot *plot, int hasGraph)
{
    int marked = 0;
    for (DataVector *v = plot->vectors; v; v = v->next)
        if (v->flags & VF_PLOT_MARK)
            marked++;
    if (!marked || !plot->scale)
        return 0;
    DataVector *scale = plot->scale;
    int n = scale->length;
    if (ft_debug.graf)
        StreamPrintf(ErrorStream, "Entering iplot, len = %d\n\r", n);
    if (n < 20)
        return 0;
    int result = 0;
    // A record that has no graph after point 20 gets one at whatever point this is.
    if (n == 20 || !hasGraph) {
        new_iplot_graph(plot, scale, marked);
        result = 1;
    } else if (current_graph) {
        // A moved limit changes where the older points fall, so the whole graph is laid out and
        // painted again; otherwise only the segment from point n - 2 to n - 1 is added.
        if (grow_window(plot, scale)) {
            gr_layout(current_graph);
            gr_repaint(current_graph);
        } else {
            for (DataVector *v = plot->vectors; v; v = v->next)
                if ((v->flags & VF_PLOT_MARK) && v->length >= n)
                    gr_draw_segment(v, real_at(scale, n - 1), real_at(v, n - 1), real_at(scale, n - 2),
                                    real_at(v, n - 2), n - 1);
        }
    }
    DevUpdate();
    return result;
}

void gr_iplot_point(Plot *plot)
{
    ViewUpdatePoint(plot, 105);
    for (DebugRecord *d = dbs; d; d = d->nextEntry) {
        if (!is_iplot(d))
            continue;
        // The id is looked up at each point, so a graph that can no longer be found gives null and
        // iplot builds another.
        listgraph *graph = d->graphId ? gr_find_graph(d->graphId) : nullptr;
        // grow_window and the repainting work on current_graph; the pop below must match this
        // push.
        if (graph)
            gr_push_current(graph);
        gr_iplot_select(plot, d, 0);
        if (iplot(plot, graph ? 1 : 0) && current_graph)
            d->graphId = current_graph->id;
        gr_iplot_select(plot, d, 1);
        if (graph)
            gr_pop_current();
    }
}

void gr_iplot_end(Plot *)
{
    for (DebugRecord *d = dbs, *next; d; d = next) {
        // next is read first because the last branch frees d.
        next = d->nextEntry;
        listgraph *graph = d->graphId ? gr_find_graph(d->graphId) : nullptr;
        if (is_iplot(d) && graph) {
            for (GraphCurve *c = graph->plot_data; c; c = c->next) {
                if (c->copied)
                    continue;
                // The curve moves from the run's vector to a permanent copy; the copied flag keeps
                // this from happening twice.
                DataVector *copy = vec_copy(c->vector);
                copy->lineStyle = c->vector->lineStyle;
                copy->colour = c->vector->colour;
                copy->flags |= VF_PERMANENT;
                c->vector = copy;
                c->copied = 1;
            }
            d->graphId = 0;
        } else if (is_iplot(d)) {
            StreamPrintf(ErrorStream, "Warning: iplot %d was not executed.\n", d->number);
        } else if (d->kind == DB_DEADIPLOT && graph) {
            d->graphId = 0;
            gr_destroy_graph(graph->id);
            // Walking the address of each link lets the first record be removed like a later one,
            // by updating dbs itself.
            DebugRecord **link = &dbs;
            while (*link && *link != d)
                link = &(*link)->nextEntry;
            if (*link)
                *link = d->nextEntry;
            d->nextEntry = nullptr;
            ft_freedebugs(d);
        }
    }
}

void gr_install_iplot()
{
    g_output_hooks.iplotPoint = gr_iplot_point;
    g_output_hooks.iplotEnd = [](Plot *plot) { gr_iplot_end(plot); };
}
