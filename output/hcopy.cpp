// The hardcopy drivers: a graph written as a PostScript page or as a plot(5) byte stream. Each
// keeps its open file and pen state in words of its own, so one graph is drawn at a time.
#include "output/hcopy.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include "base/cpdefs.h"
#include "base/platform/osport.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "kernel/fileclose.h"
#include "output/display.h"
#include "output/graf.h"

// Opens a hardcopy file for writing, truncating it; other processes may not share it while it
// is written. On failure the system's text for the name goes to the standard error stream.
static FILE *open_hardcopy(const char *name, const char *mode)
{
    FILE *file = os_open_shared(name, mode);
    if (!file)
        StreamPrintf(stderr, "%s: %s\n", name, std::strerror(errno));
    return file;
}

// The file name that graph set-up left in device_data, taken out of the graph.
static std::string take_file_name(listgraph *graph)
{
    char *name = static_cast<char *>(graph->device_data);
    std::string text = name ? name : "";
    vtmem_free(&name);
    graph->device_data = nullptr;
    return text;
}

static DisplayDevice *device_named(const char *name)
{
    if (current_device && std::strcmp(current_device->name, name) == 0)
        return current_device;
    return DevFind(name);
}

// Both drivers: 4 line styles, 2 colours and a square page of the given size.
static int init_device(const char *name, int size)
{
    DisplayDevice *d = device_named(name);
    d->line_style_count = 4;
    d->color_count = 2;
    d->width = d->height = size;
    return 0;
}

// The graph takes the drivers' character cell and the device's page as its whole area.
static void take_page(listgraph *graph, const char *name)
{
    DisplayDevice *d = device_named(name);
    graph->font_width = 12;
    graph->font_height = 24;
    graph->abs_width = d->width;
    graph->abs_height = d->height;
}

// ---- PostScript ----

static const double PI = 3.14159265358979323846;

static FILE *ps_file = nullptr;
static std::string ps_name;  // for the message of a failed write
static int32_t ps_last_x = -1, ps_last_y = -1;
static bool ps_in_path = false;            // a moveto/lineto path is being built
static int32_t *ps_stroked_style = nullptr;  // the open graph's word in its device_data

static const char *const ps_dashes[] = {"[]", "[1 2]", "[7 7]", "[3 3]", "[3 5 1 5]"};

static int32_t stroked_style() { return ps_stroked_style ? *ps_stroked_style : -1; }

static void ps_end_path() { ps_in_path = false; }

static int postscript_Init() { return init_device("postscript", 612); }

static int postscript_OpenViewport(listgraph *graph)
{
    ps_name = take_file_name(graph);
    ps_file = open_hardcopy(ps_name.c_str(), "w");
    if (!ps_file)
        return 1;
    std::fputs("%%! vexnor plot\n", ps_file);
    std::fputs("/Helvetica findfont 10 scalefont setfont\n", ps_file);
    ps_end_path();
    take_page(graph, "postscript");
    auto *word = static_cast<int32_t *>(vtmem_malloc(sizeof(int32_t)));
    *word = -1;
    graph->device_data = word;
    ps_stroked_style = word;
    graph->line_style = -1;
    return 0;
}

static int postscript_Close()
{
    if (!ps_file)
        return 0;
    if (stroked_style() != -1)
        std::fputs("stroke\n", ps_file);
    std::fputs("showpage\n", ps_file);
    int failed = close_written_file(ps_file, ps_name.c_str());
    ps_file = nullptr;
    ps_stroked_style = nullptr;
    ps_end_path();
    return failed ? 1 : 0;
}

static int postscript_Clear() { return 0; }
static int postscript_SetColor(int) { return 0; }

// The language's own arc, counter-clockwise in degrees (it goes past 360 when the end is below
// the start). An arc begins a path of its own, so that no line joins it to the pen's last point.
static int postscript_DrawArc(int x0, int y0, int radius, double start, double end)
{
    if (!ps_file || !current_graph)
        return 0;
    if (stroked_style() != -1)
        std::fputs("stroke\n", ps_file);
    bool whole = start == 0 && end == 0;
    std::fprintf(ps_file, "newpath %d %d %d %g %g arc\n", x0, y0, radius, start * 180 / PI,
                 whole ? 360.0 : end * 180 / PI);
    ps_end_path();
    if (ps_stroked_style)
        *ps_stroked_style = current_graph->line_style;
    return 0;
}

static int postscript_SetLinestyle(int style)
{
    if (!current_graph)
        return 0;
    if (style == -1) {
        current_graph->line_style = -1;
        return 0;
    }
    if (style < 0 || style > device_named("postscript")->line_style_count) {
        ft_interror("bad linestyleid");
        return 0;
    }
    if (style == current_graph->line_style)
        return 0;
    if (ps_file) {
        if (stroked_style() != -1) {
            std::fputs("stroke\n", ps_file);
            ps_end_path();
        }
        std::fprintf(ps_file, "%s 0 setdash\n", ps_dashes[style]);
    }
    current_graph->line_style = style;
    return 0;
}

static int postscript_DrawLine(int x1, int y1, int x2, int y2)
{
    if (!ps_file || !current_graph)
        return 0;
    if (current_graph->line_style != stroked_style()) {
        std::fputs("stroke\nnewpath\n", ps_file);
        ps_end_path();
    }
    if (!ps_in_path || x1 != ps_last_x || y1 != ps_last_y)
        std::fprintf(ps_file, "%d %d moveto ", x1, y1);
    std::fprintf(ps_file, "%d %d lineto\n", x2, y2);
    ps_last_x = x2;
    ps_last_y = y2;
    ps_in_path = true;
    if (ps_stroked_style)
        *ps_stroked_style = current_graph->line_style;
    return 0;
}

// '(', ')' and '\' are escaped so that a title or label can neither unbalance the string nor
// run as operators.
static std::string ps_string(const char *text)
{
    std::string out;
    for (const char *c = text; *c; c++) {
        if (*c == '(' || *c == ')' || *c == '\\')
            out.push_back('\\');
        out.push_back(*c);
    }
    return out;
}

static int postscript_DrawText(const char *text, int x, int y)
{
    if (!ps_file || !current_graph)
        return 0;
    int remembered = current_graph->line_style;
    postscript_SetLinestyle(0);
    std::fprintf(ps_file, "%d %d moveto\n", x, y);
    std::fprintf(ps_file, "(%s) show\n", ps_string(text ? text : "").c_str());
    ps_end_path();
    postscript_SetLinestyle(remembered);
    return 0;
}

static int postscript_Update()
{
    if (ps_file)
        std::fflush(ps_file);
    return 0;
}

HardcopyDriver postscript_driver()
{
    return {postscript_Init,    postscript_OpenViewport, postscript_Close,        postscript_Clear,
            postscript_DrawLine, postscript_DrawArc,     postscript_DrawText,     postscript_SetLinestyle,
            postscript_SetColor, postscript_Update};
}

// ---- plot(5) ----

static FILE *plot5_file = nullptr;
static std::string plot5_name;
static int32_t plot5_style = 0;

static const char *const plot5_modes[] = {"solid", "dotted", "longdashed", "shortdashed", "dotdashed"};

// A coordinate as a 16-bit signed integer, low byte first.
static void plot5_coordinate(int value)
{
    if (value > 32767)
        value = 32767;
    if (value < -32768)
        value = -32768;
    auto bits = static_cast<uint16_t>(static_cast<int16_t>(value));
    std::fputc(bits & 0xff, plot5_file);
    std::fputc(bits >> 8, plot5_file);
}

static int plot5_Init() { return init_device("plot5", 1000); }

static int plot5_OpenViewport(listgraph *graph)
{
    plot5_name = take_file_name(graph);
    plot5_file = open_hardcopy(plot5_name.c_str(), "wb");
    if (!plot5_file)
        return 1;
    DisplayDevice *d = device_named("plot5");
    std::fputc('s', plot5_file);
    plot5_coordinate(0);
    plot5_coordinate(0);
    plot5_coordinate(d->width);
    plot5_coordinate(d->height);
    take_page(graph, "plot5");
    return 0;
}

static int plot5_Close()
{
    if (!plot5_file)
        return 0;
    int failed = close_written_file(plot5_file, plot5_name.c_str());
    plot5_file = nullptr;
    return failed ? 1 : 0;
}

static int plot5_Clear() { return 0; }
static int plot5_SetColor(int) { return 0; }

// The format's circle (centre and radius), or its arc: centre, start point and end point, drawn
// counter-clockwise. Readers take an arc whose ends coincide for nothing and one of more than a
// half turn the short way round, so a whole turn is written as a circle and the rest in quarter
// turns at most; a piece whose rounded ends coincide is too short to see and is left out.
static int plot5_DrawArc(int x0, int y0, int radius, double start, double end)
{
    if (!plot5_file)
        return 0;
    double sweep = end - start;
    while (sweep < 0)
        sweep += 2 * PI;
    if ((start == 0 && end == 0) || sweep >= 2 * PI) {
        std::fputc('c', plot5_file);
        plot5_coordinate(x0);
        plot5_coordinate(y0);
        plot5_coordinate(radius);
        return 0;
    }
    int pieces = int(std::ceil(sweep / (PI / 2)));
    auto point = [&](double angle, int *x, int *y) {
        *x = int(std::lround(x0 + radius * std::cos(angle)));
        *y = int(std::lround(y0 + radius * std::sin(angle)));
    };
    int x1, y1;
    point(start, &x1, &y1);
    for (int k = 1; k <= pieces; k++) {
        int x2, y2;
        point(k == pieces ? end : start + sweep * k / pieces, &x2, &y2);
        if (x1 == x2 && y1 == y2)
            continue;
        std::fputc('a', plot5_file);
        plot5_coordinate(x0);
        plot5_coordinate(y0);
        plot5_coordinate(x1);
        plot5_coordinate(y1);
        plot5_coordinate(x2);
        plot5_coordinate(y2);
        x1 = x2;
        y1 = y2;
    }
    return 0;
}

static int plot5_DrawLine(int x1, int y1, int x2, int y2)
{
    if (!plot5_file)
        return 0;
    std::fputc('l', plot5_file);
    plot5_coordinate(x1);
    plot5_coordinate(y1);
    plot5_coordinate(x2);
    plot5_coordinate(y2);
    return 0;
}

static int plot5_SetLinestyle(int style)
{
    if (style < 0 || style > device_named("plot5")->line_style_count) {
        ft_interror("bad linestyleid");
        return 0;
    }
    if (plot5_file)
        std::fprintf(plot5_file, "f%s\n", plot5_modes[style]);
    plot5_style = style;
    return 0;
}

static int plot5_DrawText(const char *text, int x, int y)
{
    if (!plot5_file)
        return 0;
    int remembered = plot5_style;
    plot5_SetLinestyle(0);
    std::fputc('m', plot5_file);
    plot5_coordinate(x);
    plot5_coordinate(y);
    std::fprintf(plot5_file, "t%s\n", text ? text : "");
    plot5_SetLinestyle(remembered);
    return 0;
}

static int plot5_Update()
{
    if (plot5_file)
        std::fflush(plot5_file);
    return 0;
}

HardcopyDriver plot5_driver()
{
    return {plot5_Init,    plot5_OpenViewport, plot5_Close,    plot5_Clear,        plot5_DrawLine,
            plot5_DrawArc, plot5_DrawText,     plot5_SetLinestyle, plot5_SetColor, plot5_Update};
}

void hcopy_reset_state()
{
    postscript_Close();
    plot5_Close();
    ps_last_x = ps_last_y = -1;
    ps_in_path = false;
    plot5_style = 0;
}
