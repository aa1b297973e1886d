// Graph records: the table of drawings, the current graph and its stack, graph set-up and
// layout, curves with their styles and legends, saved texts, repaint and the incremental plots.
#pragma once
#include <cstdint>

struct DataVector;
struct Plot;

enum GridType : int32_t {
    GRID_NONE = 0,
    GRID_LIN = 1,
    GRID_LOGLOG = 2,
    GRID_XLOG = 3,
    GRID_YLOG = 4,
    GRID_POLAR = 5,
    GRID_SMITH = 6,
};

enum PlotStyle : int32_t {
    PLOT_LIN = 0,
    PLOT_COMB = 1,
    PLOT_POINT = 2,
};

// One axis: a linear or logarithmic layout, or on polar and Smith grids the circle (x record:
// radius, centre_x, min_radius, low_circle; y record: centre_y, max_radius, circle_step).
struct GraphAxis {
    char axis_label[24];  // reaches 17 characters ("e-16" and the noise-spectrum unit)
    int32_t spacing;
    int32_t num_spaces;
    int32_t distance;
    int32_t low_limit;
    int32_t high_limit;
    int32_t mult;
    int32_t one_decimal;
    int32_t widened;
    int32_t high_decade;
    int32_t low_decade;
    int32_t step_pixels;
    int32_t subdivisions;
    int32_t decades_per_step;
    int32_t radius;
    int32_t centre;        // centre_x on the x record, centre_y on the y record
    double min_radius;
    double max_radius;
    int32_t low_circle;
    int32_t circle_step;
};

struct GraphCurve {
    DataVector *vector;
    int32_t copied;  // the graph owns a copy of the vector
    GraphCurve *next;
};

struct SavedText {
    char *text;
    int32_t x;
    int32_t y;
    int32_t colour;
    SavedText *next;
};

struct listgraph {
    int32_t id;
    GraphCurve *plot_data;  // newest first
    char *plot_name;
    int32_t one_value;
    int32_t degree;
    int32_t text_color;
    int32_t line_style;
    int32_t viewport_height;
    int32_t viewport_width;
    int32_t viewport_x;
    int32_t viewport_y;
    int32_t abs_width;
    int32_t abs_height;
    double xmin, ymin, xmax, ymax;
    double data_width, data_height;
    double x_per_pixel, y_per_pixel;
    int32_t ticmarks;
    int32_t font_width;
    int32_t font_height;
    int32_t plot_type;
    int32_t grid_type;
    int32_t circular;
    GraphAxis x_axis;
    GraphAxis y_axis;
    int32_t x_type;
    int32_t y_type;
    double x_delta;
    double y_delta;
    const char *x_label;
    const char *y_label;
    SavedText *saved_texts;
    char *command_line;
    void *device_data;
    listgraph *next_in_bucket;
    char *title;             // drawn over the page when not empty; owned
    int32_t legend_chars;    // the longest curve name, in characters (0: not known)
    int32_t legend_columns;  // 2: entries alternate between two columns; 1: one entry a row
    int32_t legend_rows;     // the rows the legend takes, room for which is kept over the frame
};

extern listgraph *current_graph;

listgraph *gr_new_listgraph();
listgraph *gr_find_graph(int id);
int gr_destroy_graph(int id);
void gr_set_current(int id);
void gr_push_current(listgraph *graph);
void gr_pop_current();

// nplots and legendchars (the longest curve name) size the legend, which is kept clear of the
// frame and of itself.
int gr_init(const double *xlims, const double *ylims, const char *xname, const char *plotname, const char *hcopy,
            int nplots, int legendchars, double xdelta, double ydelta, int gridtype, int plottype, const char *xlabel,
            const char *ylabel, int xtype, int ytype, const char *pname, const char *commandline);
void gr_begin_curve(DataVector *v);
void gr_add_curve(DataVector *v, int copy);
void gr_draw_segment(DataVector *v, double x, double y, double oldx, double oldy, int index);
void gr_legend_entry(listgraph *graph, int n, DataVector *v);
void gr_update();
void gr_flush();
void gr_layout(listgraph *graph);
void gr_repaint(listgraph *graph);
void gr_repaint_texts(listgraph *graph);
void gr_save_text(listgraph *graph, const char *text, int x, int y);

// A layout number as an int: NaN gives 0 and values past the int range are held to it, so that
// no window, however odd, makes the conversion undefined.
inline int gr_int(double v)
{
    if (!(v == v))
        return 0;
    if (v > 2e9)
        return 2000000000;
    if (v < -2e9)
        return -2000000000;
    return int(v);
}

// Spreads equal limits (both 0 become -1 and 1; otherwise 10 % apart) so that no logarithm or
// division of the layout sees a window of no width.
void gr_spread_limits(double *lo, double *hi);

// ---- the debug list: trace, iplot, stop and save entries ----
enum DebugKind : uint8_t {
    DB_TRACE = 1,
    DB_TRACEALL = 2,
    DB_STOPAFTER = 3,
    DB_STOPWHEN = 4,
    DB_IPLOT = 5,
    DB_IPLOTALL = 6,
    DB_SAVE = 7,
    DB_SAVEALL = 8,
    DB_DEADIPLOT = 9,
};

enum DebugCompare : uint8_t {
    DBC_EQU = 1,
    DBC_NEQ = 2,
    DBC_GT = 3,
    DBC_LT = 4,
    DBC_GTE = 5,
    DBC_LTE = 6,
};

struct DebugRecord {
    int32_t number;
    uint8_t kind;
    char *leftName;
    char *rightName;
    int32_t count;
    uint8_t comparison;
    double leftValue;
    double rightValue;
    int32_t graphId;
    DebugRecord *nextCondition;
    DebugRecord *nextEntry;
};

extern DebugRecord *dbs;  // the debug list, oldest first
void ft_freedebugs(DebugRecord *record);  // a record and its chain of conditions

// Incremental plots of a running analysis.
void gr_iplot_point(Plot *plot);
int iplot(Plot *plot, int hasGraph);
struct DebugRecord;
void gr_iplot_select(Plot *plot, DebugRecord *record, int clear);
void gr_iplot_end(Plot *plot);
// Fills the output layer's incremental-plot slots.
void gr_install_iplot();

// Grids and axes.
void gr_fixgrid(listgraph *graph, double xdelta, double ydelta, int xtype, int ytype);
void gr_draw_grid(listgraph *graph);
// Both return the new low and high limit through lo and hi.
void gr_lin_axis(listgraph *graph, double *lo, double *hi, double delta, int type, int axis);
void gr_log_axis(listgraph *graph, double *lo, double *hi, int type, int axis);
void gr_draw_lin_axis(listgraph *graph, GraphAxis *record, int axis);
void gr_draw_log_axis(listgraph *graph, GraphAxis *record, int axis);

// Polar and Smith grids and clipping.
void polargrid(listgraph *graph);
void gr_draw_polar(listgraph *graph);
void gr_smith_setup(listgraph *graph);
void smithgrid(listgraph *graph);
int gr_clip_box(int *x1, int *y1, int *x2, int *y2, int left, int bottom, int right, int top);
int gr_clip_circle(int *x1, int *y1, int *x2, int *y2, int cx, int cy, int r);
void gr_clip_arc(int x, int y, int r, double start, double end, int cx, int cy, int R);
void smith_transform(double re, double im, double *x, double *y);
void vec_smith_min_max(DataVector *v, int useImaginary, double *lo, double *hi);
// The points of a Smith plot mapped into the Smith plane, in place: (z - 1) / (z + 1).
void smith_map(DataVector *v);

// Curve drawing.
void plotcurve(DataVector *v, DataVector *scale, int redraw);
void vec_min_max(DataVector *v, int useReal, double *lo, double *hi);

// Frees every graph and returns to the state at start. Used by tests.
void gr_reset_module();
