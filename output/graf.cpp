// Graph records: the 16-bucket table of drawings, the current graph and its stack, graph set-up,
// layout, curves with their styles, colours and legend entries, saved texts and repaint.
#include "output/graf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/display.h"
#include "output/vecdefs.h"

// Keeps drawings as listgraph records, found by id through a hash table, and draws them through
// the Dev calls. gr_init creates a graph, makes it current, lays it out and draws its grid;
// gr_add_curve and gr_draw_segment then work on current_graph, and gr_repaint replays the stored
// curves and texts. The counters for line style, colour and legend position belong to the module
// and not to a graph, and gr_init restarts them. The curves of one graph are therefore added
// before the next gr_init.
listgraph *current_graph = nullptr;

namespace {

constexpr int BUCKETS = 16;
// Each bucket is a chain through next_in_bucket with the newest graph at its head.
listgraph *graph_table[BUCKETS] = {};
int32_t next_graph_id = 1;

struct GraphStackNode {
    listgraph *graph;
    GraphStackNode *next;
};
GraphStackNode *graph_stack = nullptr;

const char *const DEFAULT_POINTCHARS = "oxabcdefhgijklmnpqrstuvwyz";
char point_chars[128] = "oxabcdefhgijklmnpqrstuvwyz";
int curve_counter = 0;
// A counter of 0 switches the automatic choice off for line styles and colours; point plots
// restart at 2 instead.
int linestyle_counter = 0;
int colour_counter = 0;

// The remainder of a negative id is negative in C++, so 16 is added and the remainder taken again:
// -1 gives 15, and 17 gives 1.
int bucket_of(int id) { return ((id % BUCKETS) + BUCKETS) % BUCKETS; }

void free_curves(listgraph *graph)
{
    for (GraphCurve *c = graph->plot_data, *next; c; c = next) {
        next = c->next;
        // Only a copy belongs to the graph. A vector added without copying stays with its owner,
        // and just the list node is freed.
        if (c->copied) {
            vtmem_free(&c->vector->name);
            vtmem_free(&c->vector->realData);
            vtmem_free(&c->vector->complexData);
            vtmem_free(&c->vector->colourName);
            vtmem_free(&c->vector);
        }
        vtmem_free(&c);
    }
    graph->plot_data = nullptr;
}

// Frees the record and what it owns, but does not unlink it or clear current_graph; the callers
// see to that. The axis labels are left alone because gr_init stores the pointers it was given.
void free_graph(listgraph *graph)
{
    for (SavedText *t = graph->saved_texts, *next; t; t = next) {
        next = t->next;
        vtmem_free(&t->text);
        vtmem_free(&t);
    }
    free_curves(graph);
    vtmem_free(&graph->command_line);
    vtmem_free(&graph->plot_name);
    vtmem_free(&graph->title);
    vtmem_free(&graph->device_data);
    vtmem_free(&graph);
}

// Without a device both counts are 0, a value the counters in gr_add_curve never reach, so they
// run on without wrapping.
int device_line_styles() { return current_device ? current_device->line_style_count : 0; }
int device_colours() { return current_device ? current_device->color_count : 0; }

}  // namespace

listgraph *gr_new_listgraph()
{
    auto *graph = static_cast<listgraph *>(vtmem_calloc(1, sizeof(listgraph)));
    if (!graph) {
        ft_interror("can't allocate a listgraph");
        return nullptr;
    }
    // Ids start at 1 and are not reused before gr_reset_module.
    graph->id = next_graph_id++;
    graph->degree = 1;
    graph->line_style = -1;
    int b = bucket_of(graph->id);
    graph->next_in_bucket = graph_table[b];
    graph_table[b] = graph;
    return graph;
}

listgraph *gr_find_graph(int id)
{
    for (listgraph *g = graph_table[bucket_of(id)]; g; g = g->next_in_bucket)
        if (g->id == id)
            return g;
    return nullptr;
}

// Returns 1 when the graph is gone and 0 when it was not found or its removal was put off.
int gr_destroy_graph(int id)
{
    listgraph **link = &graph_table[bucket_of(id)];
    while (*link && (*link)->id != id)
        link = &(*link)->next_in_bucket;
    if (!*link) {
        ft_interror("tried to destroy non-existent graph");
        return 0;
    }
    for (DebugRecord *d = dbs; d; d = d->nextEntry)
        if (d->graphId == id) {
            // A graph still fed by an incremental plot stays in the table, and its record is
            // marked dead. A later call with the same id finds the changed kind, leaves the loop
            // and frees the graph.
            if (d->kind == DB_IPLOT || d->kind == DB_IPLOTALL) {
                d->kind = DB_DEADIPLOT;  // the run's end destroys it
                return 0;
            }
            break;
        }
    listgraph *graph = *link;
    *link = graph->next_in_bucket;
    if (current_graph == graph)
        current_graph = nullptr;
    free_graph(graph);
    return 1;
}

// An unknown id leaves no current graph, in which case gr_add_curve and gr_draw_segment return at
// once.
void gr_set_current(int id) { current_graph = gr_find_graph(id); }

void gr_push_current(listgraph *graph)
{
    auto *node = static_cast<GraphStackNode *>(vtmem_calloc(1, sizeof(GraphStackNode)));
    // The node keeps the graph being left, not the one being entered, so each push needs one
    // gr_pop_current to restore it.
    node->graph = current_graph;
    node->next = graph_stack;
    graph_stack = node;
    current_graph = graph;
}

void gr_pop_current()
{
    if (!graph_stack) {
        ft_interror("gr_pop_current: empty graph stack");
        return;
    }
    GraphStackNode *node = graph_stack;
    current_graph = node->graph;
    graph_stack = node->next;
    vtmem_free(&node);
}

// The second legend column: half the viewport across, or farther when the first column's longest
// name would run into its line sample (a name takes one character cell a character).
static int legend_right(const listgraph *graph, int width, int mark)
{
    // The two extra characters are the gap between sample and name and one blank after the name.
    // With width 512, viewport_x 64, mark 25 and a font width of 8, names of 10 characters need
    // 185 and the column stays at 256; names of 30 need 345 and push it there.
    return std::max(width / 2, graph->viewport_x + mark + (graph->legend_chars + 2) * graph->font_width);
}

// Two columns unless the second would run off the page; the rows the entries then take.
static void legend_layout(listgraph *graph, int nplots, int legendchars)
{
    graph->legend_chars = legendchars > 0 ? legendchars : 0;
    // The same width that gr_layout computes later, worked out here because the rows have to be
    // known before the frame is sized.
    int width = graph->abs_width - 2 * graph->viewport_x, mark = width / 20;
    // On a page 640 wide with a font width of 8, names of 30 characters end at 345 + 25 + 248 =
    // 618 and keep two columns; names of 32 end at 650 and force one.
    int end = legend_right(graph, width, mark) + mark + (graph->legend_chars + 1) * graph->font_width;
    graph->legend_columns = end <= graph->abs_width ? 2 : 1;
    int entries = nplots > 0 ? nplots : 0;
    // Five entries take three rows in two columns, or five rows in one.
    graph->legend_rows = graph->legend_columns == 2 ? (entries + 1) / 2 : entries;
}

// The height the frame gives up for legend rows past the two the top margin holds; the frame
// keeps at least a quarter of the page.
static int legend_room(const listgraph *graph)
{
    // With a page height of 480, a font height of 16 and viewport_y 64, five rows give up 48
    // pixels. Twenty would take 288 but are held to 480 - 128 - 120 = 232, which leaves the frame
    // 120. Two rows or fewer give up nothing.
    int room = (graph->legend_rows - 2) * graph->font_height;
    int most = graph->abs_height - 2 * graph->viewport_y - graph->abs_height / 4;
    return std::max(0, std::min(room, most));
}

int gr_init(const double *xlims, const double *ylims, const char *xname, const char *plotname, const char *hcopy,
            int nplots, int legendchars, double xdelta, double ydelta, int gridtype, int plottype, const char *xlabel,
            const char *ylabel, int xtype, int ytype, const char *pname, const char *commandline)
{
    listgraph *graph = gr_new_listgraph();
    if (!graph)
        return 0;
    gr_set_current(graph->id);
    // A null xname means the plot has no separate x vector; its axes are then labelled real and
    // imag by default.
    graph->one_value = xname ? 0 : 1;
    if (hcopy)
        graph->device_data = dup_string(hcopy);
    curve_counter = 0;

    char chars[128];
    if (cp_getvar("pointchars", VAR_STRING, chars, sizeof chars))
        std::snprintf(point_chars, sizeof point_chars, "%s", chars);
    else
        std::snprintf(point_chars, sizeof point_chars, "%s", DEFAULT_POINTCHARS);

    int32_t tics = 0;
    int flag = 0;
    // A number sets the spacing of the marks in points; the variable set as a plain flag means
    // every tenth point.
    if (cp_getvar("ticmarks", VAR_NUMBER, &tics, sizeof tics))
        graph->ticmarks = tics;
    else if (cp_getvar("ticmarks", VAR_BOOL, &flag, sizeof flag) && flag)
        graph->ticmarks = 10;
    else
        graph->ticmarks = 0;

    if (!xlims || !ylims) {
        ft_interror("gr_init:  no range specified");
        return 0;
    }
    graph->xmin = xlims[0];
    graph->xmax = xlims[1];
    graph->ymin = ylims[0];
    graph->ymax = ylims[1];

    // Opened before any layout, because the margins and the legend are measured in the font and
    // page sizes, which are still zero in a new record. Here 1 means failure.
    if (DevOpenViewport(graph) == 1) {
        StreamPrintf(ErrorStream, "Can't open viewport for graphics.\n");
        return 0;
    }
    graph->viewport_x = 8 * graph->font_width;
    graph->viewport_y = 4 * graph->font_height;
    legend_layout(graph, nplots, legendchars);
    DevClear();

    graph->grid_type = gridtype;
    graph->plot_type = plottype;
    graph->x_type = xtype;
    graph->y_type = ytype;
    graph->x_delta = xdelta;
    graph->y_delta = ydelta;
    if (graph->one_value) {
        // The label pointers are kept, not copied, so the strings have to live as long as the
        // graph.
        graph->x_label = xlabel ? xlabel : "real";
        graph->y_label = ylabel ? ylabel : "imag";
    } else {
        graph->x_label = xlabel ? xlabel : xname;
        graph->y_label = ylabel;
    }
    std::string name = std::string(pname ? pname : "(unknown)") + ": " + (plotname ? plotname : "(unknown)");
    graph->plot_name = dup_string(name.c_str());
    graph->title = dup_string(plotname ? plotname : "");

    // Needs the limits, steps, axis types and legend rows set above, and the grid in turn needs
    // the layout.
    gr_layout(graph);
    gr_draw_grid(graph);

    // gr_add_curve counts up before it uses a value, so these start one below the first one handed
    // out: a start of 1 gives the first curve 2, and the Smith start of 3 gives it 4.
    linestyle_counter = device_line_styles() == 1 ? 0 : 1;
    colour_counter = gridtype == GRID_SMITH && device_colours() > 2 ? 3 : 1;
    graph->command_line = dup_string(commandline ? commandline : "");
    return 1;
}

void gr_layout(listgraph *graph)
{
    graph->viewport_width = graph->abs_width - 2 * graph->viewport_x;
    graph->viewport_height = graph->abs_height - 2 * graph->viewport_y - legend_room(graph);
    gr_fixgrid(graph, graph->x_delta, graph->y_delta, graph->x_type, graph->y_type);
    // Read after gr_fixgrid, so that the scale follows the limits it leaves in the graph. A span
    // of 10 over 500 pixels gives 0.02 units a pixel.
    graph->data_width = graph->xmax - graph->xmin;
    graph->data_height = graph->ymax - graph->ymin;
    graph->x_per_pixel = graph->data_width / graph->viewport_width;
    graph->y_per_pixel = graph->data_height / graph->viewport_height;
}

void gr_begin_curve(DataVector *v) { gr_add_curve(v, 1); }

void gr_add_curve(DataVector *v, int copy)
{
    listgraph *graph = current_graph;
    if (!graph)
        return;
    const char *typeName = ft_type_name(v->type);
    // Poles and zeros just get their mark: they take no curve node, legend entry, style or colour.
    if (typeName && std::strcmp(typeName, "pole") == 0) {
        v->lineStyle = 'x';
        return;
    }
    if (typeName && std::strcmp(typeName, "zero") == 0) {
        v->lineStyle = 'o';
        return;
    }
    if (graph->plot_type == PLOT_POINT) {
        // The counter is the character's index plus 2. With the default 26 characters it runs from
        // 2 for "o" to 27 for "z", and the next curve starts again at "o".
        if (linestyle_counter >= 1 && size_t(linestyle_counter - 1) < std::strlen(point_chars))
            linestyle_counter++;
        else
            linestyle_counter = 2;
        v->lineStyle = point_chars[linestyle_counter - 2];
    } else if (linestyle_counter >= 1) {
        // With five styles the curves get 2, 3, 4 and then 2 again; style 1 is not handed out.
        if (++linestyle_counter == device_line_styles())
            linestyle_counter = 2;
        v->lineStyle = linestyle_counter;
    }
    if (colour_counter >= 1) {
        // With eight colours the curves cycle through 2 to 7, on a Smith grid through 4 to 7.
        if (++colour_counter == device_colours())
            colour_counter = graph->grid_type == GRID_SMITH && device_colours() > 3 ? 4 : 2;
        v->colour = colour_counter;
    }
    auto *node = static_cast<GraphCurve *>(vtmem_calloc(1, sizeof(GraphCurve)));
    if (copy) {
        DataVector *c = vec_copy(v);
        c->lineStyle = v->lineStyle;
        c->colour = v->colour;
        c->flags |= VF_PERMANENT;
        c->scale = nullptr;  // the command's temporaries go; a repaint takes the plot's scale
        node->vector = c;
        node->copied = 1;
    } else {
        // Without a copy the caller's vector has to outlive the graph, since a repaint reads it
        // again.
        node->vector = v;
    }
    node->next = graph->plot_data;
    graph->plot_data = node;
    gr_legend_entry(graph, curve_counter, v);
    curve_counter++;
}

void gr_legend_entry(listgraph *graph, int n, DataVector *v)
{
    int mark = graph->viewport_width / 20;
    int x = graph->viewport_x, y = graph->abs_height - graph->font_height * (n + 2);
    // Even entries go to the right column and odd ones to the left, two to a row: 0 and 1 share
    // the top row, 2 and 3 the one below.
    if (graph->legend_columns != 1) {
        if (n % 2 == 0)
            x = legend_right(graph, graph->viewport_width, mark);
        y = graph->abs_height - graph->font_height * (n / 2 + 2);
    }
    DevSetColor(v->colour);
    if (graph->plot_type == PLOT_POINT) {
        char text[8];
        std::snprintf(text, sizeof text, "%c : ", char(v->lineStyle));
        // The four characters start three cells before the end of the mark, so they end exactly
        // where the name begins.
        DevDrawText(text, x + mark - 3 * graph->font_width, y);
    } else {
        DevSetLinestyle(v->lineStyle);
        DevDrawLine(x, y + graph->font_height / 2 + 1, x + mark, y + graph->font_height / 2 + 1);
    }
    DevSetColor(1);
    DevDrawText(v->name, x + mark + graph->font_width, y);
}

void gr_draw_segment(DataVector *v, double x, double y, double oldx, double oldy, int index)
{
    listgraph *graph = current_graph;
    if (!graph)
        return;
    // The first point has no predecessor to draw a line from.
    if (v->plotStyle == PLOT_LIN && index == 0)
        return;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // without a device nothing maps them
    DevMapToScreen(graph, oldx, oldy, &x1, &y1);
    DevMapToScreen(graph, x, y, &x2, &y2);
    // The end point before clipping, kept for the point-plot test below.
    int newx = x2, newy = y2;
    int outside = graph->circular
                      ? gr_clip_circle(&x1, &y1, &x2, &y2, graph->x_axis.centre, graph->y_axis.centre,
                                       graph->x_axis.radius)
                      : gr_clip_box(&x1, &y1, &x2, &y2, graph->viewport_x, graph->viewport_y,
                                    graph->viewport_x + graph->viewport_width,
                                    graph->viewport_y + graph->viewport_height);
    if (outside)
        return;
    if (graph->plot_type == PLOT_POINT) {
        // If clipping moved the end point, the data point itself lies outside and just part of the
        // segment crosses the frame, so no symbol is drawn.
        if (x2 != newx || y2 != newy)
            return;
    } else {
        DevSetLinestyle(v->lineStyle);
    }
    DevSetColor(v->colour);
    int halfw = graph->font_width / 2, halfh = graph->font_height / 2;
    switch (graph->plot_type) {
    case PLOT_LIN:
        DevDrawLine(x1, y1, x2, y2);
        // With ticmarks 10 the points 10, 20 and so on are marked; a negative index suppresses the
        // marks.
        if (graph->ticmarks > 0 && index >= 0 && index % graph->ticmarks == 0) {
            // Half a character cell is taken off both ways to centre the mark on the point.
            DevDrawText("x", x2 - halfw, y2 - halfh);
            gr_save_text(graph, "x", x2 - halfw, y2 - halfh);
        }
        break;
    case PLOT_COMB: {
        int bx = 0, by = 0;
        // Only by is used: the tooth rises from the lower limit at the x of the point.
        DevMapToScreen(graph, 0.0, graph->ymin, &bx, &by);
        DevDrawLine(x2, by, x2, y2);
        break;
    }
    case PLOT_POINT: {
        char text[2] = {char(v->lineStyle), 0};
        DevDrawText(text, x2 - halfw, y2 - halfh);
        break;
    }
    default:
        break;
    }
}

void gr_update() { DevUpdate(); }
void gr_flush() { DevUpdate(); }

void gr_repaint(listgraph *graph)
{
    // The drawing calls below work on current_graph, so this graph is made current for the repaint
    // and the former one comes back at the end.
    gr_push_current(graph);
    DevClear();
    gr_draw_grid(graph);
    curve_counter = 0;
    for (GraphCurve *c = graph->plot_data; c; c = c->next) {
        DataVector *v = c->vector;
        DataVector *scale = nullptr;
        // A copied curve has lost its own scale in gr_add_curve and falls back on its plot's;
        // one-value plots take none.
        if (!graph->one_value)
            scale = v->scale ? v->scale : v->plot ? v->plot->scale : nullptr;
        gr_legend_entry(graph, curve_counter, v);
        plotcurve(v, scale, 1);
        curve_counter++;
    }
    gr_repaint_texts(graph);
    gr_pop_current();
}

void gr_repaint_texts(listgraph *graph)
{
    for (SavedText *t = graph->saved_texts; t; t = t->next) {
        DevSetColor(t->colour);
        DevDrawText(t->text, t->x, t->y);
    }
}

// Keeps its own copy of the string with its page position, for gr_repaint_texts to draw again. The
// colour is the graph's text colour, not the one last set on the device.
void gr_save_text(listgraph *graph, const char *text, int x, int y)
{
    auto *t = static_cast<SavedText *>(vtmem_calloc(1, sizeof(SavedText)));
    t->text = dup_string(text);
    t->x = x;
    t->y = y;
    t->colour = graph->text_color;
    t->next = graph->saved_texts;
    graph->saved_texts = t;
}

void gr_reset_module()
{
    // The reference makes each step move the bucket's own head, so the table is empty afterwards.
    for (listgraph *&head : graph_table)
        while (head) {
            listgraph *g = head;
            head = g->next_in_bucket;
            free_graph(g);
        }
    // Only the nodes are freed here; the graphs they point to went with the table.
    while (graph_stack) {
        GraphStackNode *n = graph_stack;
        graph_stack = n->next;
        vtmem_free(&n);
    }
    current_graph = nullptr;
    next_graph_id = 1;
    curve_counter = linestyle_counter = colour_counter = 0;
    std::snprintf(point_chars, sizeof point_chars, "%s", DEFAULT_POINTCHARS);
}
