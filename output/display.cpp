// The display-device table, the current device and the Dev wrappers. The graph code never calls
// a device routine itself; a missing device makes every wrapper do nothing.
#include "output/display.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/cpdefs.h"
#include "output/graf.h"
#include "output/hcopy.h"

// Holds a fixed table of output devices and forwards drawing calls through the function pointers
// of whichever record is current. DevSwitch with a name looks the record up, keeps the previous
// pointer in saved_device and calls Init; DevSwitch with null closes the device and puts the saved
// pointer back. This is all file-level state, so one named switch can be in effect at a time and
// the two calls must come in pairs.
DisplayDevice *current_device = nullptr;
DisplayDevice *saved_device = nullptr;
static DisplayDevice *screen_device = nullptr;

static bool switch_active = false;  // a named DevSwitch is in effect

#define UNDEF_SLOT DevUndefined

// The slots have different parameter lists, so each needs a stub of its exact type; calling
// through a pointer of the wrong function type is undefined. The none_ stubs fail quietly, the
// undef_ ones print a message, and both return 1.
static int none_viewport(listgraph *) { return DevNone(); }
static int none_line(int, int, int, int) { return DevNone(); }
static int none_arc(int, int, int, double, double) { return DevNone(); }
static int none_text(const char *, int, int) { return DevNone(); }
static int none_int(int) { return DevNone(); }
static int none_map(listgraph *, double, double, int *, int *) { return DevNone(); }
static int undef_viewport(listgraph *) { return DevUndefined(); }
static int undef_line(int, int, int, int) { return DevUndefined(); }
static int undef_arc(int, int, int, double, double) { return DevUndefined(); }
static int undef_text(const char *, int, int) { return DevUndefined(); }
static int undef_int(int) { return DevUndefined(); }
static int undef_input(DevRequest *, DevResponse *) { return DevUndefined(); }
static int undef_map(listgraph *, double, double, int *, int *) { return DevUndefined(); }

static DisplayDevice error_device()
{
    return {"error", 0, 0, 0, 0, 0, 0, DevNone, none_viewport, DevNone, DevNone, none_line, none_arc, none_text,
            DevNone, DevNone, none_int, none_int, DevNone, DevNone, DevNone, DevNone, DevGenInput, none_map};
}

static DisplayDevice driver_device(const char *name, const HardcopyDriver &d)
{
    // Initialisation is by position, so the values must stay in the order of DisplayDevice's
    // fields; the driver supplies the drawing slots, the generic mapper the scaling.
    return {name, 0, 0, 1000, 1000, 0, 0, d.Init, d.OpenViewport, d.Close, d.Clear, d.DrawLine, d.DrawArc,
            d.DrawText, UNDEF_SLOT, UNDEF_SLOT, d.SetLinestyle, d.SetColor, d.Update, UNDEF_SLOT, UNDEF_SLOT,
            UNDEF_SLOT, undef_input, DevGenMapToScreen};
}

static DisplayDevice printf_device()
{
    return {"printf", 0, 0, 24, 80, 0, 0, UNDEF_SLOT, undef_viewport, UNDEF_SLOT, UNDEF_SLOT, undef_line, undef_arc,
            undef_text, UNDEF_SLOT, UNDEF_SLOT, undef_int, undef_int, UNDEF_SLOT, UNDEF_SLOT, UNDEF_SLOT,
            UNDEF_SLOT, undef_input, undef_map};
}

static DisplayDevice device_table[4];
static bool table_built = false;

static void build_table()
{
    // DevFind hands out entry 0 when a lookup fails, so the error device must stay first.
    device_table[0] = error_device();
    device_table[1] = driver_device("plot5", plot5_driver());
    device_table[2] = driver_device("postscript", postscript_driver());
    device_table[3] = printf_device();
    table_built = true;
}

DisplayDevice *DevFind(const char *name)
{
    if (!table_built)
        build_table();
    for (DisplayDevice &d : device_table)
        if (name && std::strcmp(d.name, name) == 0)
            return &d;
    std::string text = std::string("Can't find device ") + (name ? name : "") + ".";
    ft_interror(text.c_str());
    return &device_table[0];
}

int DevSwitch(const char *name)
{
    if (!name) {
        // a hardcopy whose file could not be written fails here
        int failed = current_device ? current_device->Close() : 0;
        // Close has to run while the device is still current; the saved pointer is restored even
        // if Close failed, so a failed hardcopy still ends the switch.
        current_device = saved_device;
        saved_device = nullptr;
        switch_active = false;
        return failed ? 1 : 0;
    }
    // the flag, not saved_device, tells a switch is in effect: from no device the saved one is none
    if (switch_active) {
        // A nested switch is refused with the first still in effect, since it would overwrite the
        // one saved pointer.
        ft_interror("DevSwitch w/o changing back");
        return 1;
    }
    saved_device = current_device;
    current_device = DevFind(name);
    // DevFind never returns null, so failure is recognised by the record's name; undoing the
    // assignments leaves the caller's device current and Init uncalled.
    if (std::strcmp(current_device->name, "error") == 0) {
        ft_interror("no hardcopy device");
        current_device = saved_device;
        saved_device = nullptr;
        return 1;
    }
    switch_active = true;
    current_device->Init();
    return 0;
}

void DevSetScreenDevice(DisplayDevice *device)
{
    screen_device = device;
    // Replacing current_device in the middle of a switch would send the rest of the hardcopy, and
    // its Close, to the screen.
    if (switch_active)
        saved_device = device;  // taken up when the hardcopy switches back
    else
        current_device = device;
}

void DevResetModule()
{
    current_device = saved_device = screen_device = nullptr;
    switch_active = false;
    build_table();
}

int DevNone() { return 1; }

int DevUndefined()
{
    std::string text = std::string("This operation is not defined for display type ") +
                       (current_device ? current_device->name : "") + ".";
    ft_interror(text.c_str());
    return 1;
}

int DevGenInput(DevRequest *request, DevResponse *response)
{
    // A character is read only when there is a response to put it in, so a null response consumes
    // nothing from the stream.
    if (request && request->kind == 2) {
        if (response) {
            response->character = cp_getc(static_cast<FILE *>(request->fp));
            response->kind = request->kind;
        }
    } else if (response) {
        response->kind = 0;
    }
    return 0;
}

int DevOpenViewport(listgraph *graph)
{
    // Unlike the wrappers below, which return 0 whatever happens, this one passes the device's
    // result on, so a caller can tell that nothing can be drawn.
    if (!current_device)
        return 1;
    return current_device->OpenViewport(graph);
}

int DevClear()
{
    if (current_device)
        current_device->Clear();
    return 0;
}

int DevDrawLine(int x1, int y1, int x2, int y2)
{
    if (current_device)
        current_device->DrawLine(x1, y1, x2, y2);
    return 0;
}

int DevDrawArc(int x0, int y0, int radius, double start, double end)
{
    if (current_device)
        current_device->DrawArc(x0, y0, radius, start, end);
    return 0;
}

int DevDrawText(const char *text, int x, int y)
{
    if (current_device)
        current_device->DrawText(text, x, y);
    return 0;
}

int DevSetLinestyle(int style)
{
    if (current_device)
        current_device->SetLinestyle(style);
    return 0;
}

int DevSetColor(int colour)
{
    if (current_device)
        current_device->SetColor(colour);
    return 0;
}

int DevUpdate()
{
    if (current_device)
        current_device->Update();
    return 0;
}

int DevMapToScreen(listgraph *graph, double x, double y, int *sx, int *sy)
{
    if (current_device)
        current_device->MapToScreen(graph, x, y, sx, sy);
    return 0;
}

// Device coordinates are ints; a point that maps outside their range (a log axis of a value
// <= 0, a NaN) is held to it so that the conversion is defined and clipping sees it outside.
static int device_coordinate(double u)
{
    constexpr double LIMIT = 1e9;
    // Tested first because both comparisons below are false for a NaN, which would then reach the
    // int conversion.
    if (std::isnan(u))
        return -int(LIMIT);
    if (u > LIMIT)
        return int(LIMIT);
    if (u < -LIMIT)
        return -int(LIMIT);
    return int(u);
}

// With positive axis limits, minus infinity for a value of zero or less ends up at -1000000000 in
// device_coordinate.
static double lg(double v) { return v > 0 ? std::log10(v) : -HUGE_VAL; }

int DevGenMapToScreen(listgraph *graph, double x, double y, int *sx, int *sy)
{
    // Each axis turns its value into pixels from the viewport edge, then adds the offset and 0.5
    // so that truncation rounds to nearest for positive results. On a log axis from 1 to 100 that
    // is 200 pixels high, y = 10 gives (1 - 0) / (2 - 0) * 200 = 100; with viewport_y 20 the sum
    // 120.5 becomes 120.
    double u;
    if (graph->grid_type == GRID_LOGLOG || graph->grid_type == GRID_YLOG)
        u = (lg(y) - lg(graph->ymin)) / (lg(graph->ymax) - lg(graph->ymin)) * graph->viewport_height;
    else
        u = (y - graph->ymin) / graph->y_per_pixel;
    *sy = device_coordinate(u + graph->viewport_y + 0.5);
    if (graph->grid_type == GRID_LOGLOG || graph->grid_type == GRID_XLOG)
        u = (lg(x) - lg(graph->xmin)) / (lg(graph->xmax) - lg(graph->xmin)) * graph->viewport_width;
    else
        u = (x - graph->xmin) / graph->x_per_pixel;
    *sx = device_coordinate(u + graph->viewport_x + 0.5);
    return 0;
}
