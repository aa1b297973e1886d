// Display devices: the table of devices graphs can be drawn on, the current device and the
// Dev wrappers through which every piece of drawing code reaches it.
#pragma once
#include <cstdint>

struct listgraph;

// The request and response records of a device's Input slot; nothing calls it yet.
struct DevRequest {
    int32_t kind;  // 2: read a character from fp
    void *fp;
};
struct DevResponse {
    int32_t kind;
    int32_t character;
};

struct DisplayDevice {
    const char *name;
    int32_t min_x;
    int32_t min_y;
    int32_t width;
    int32_t height;
    int32_t line_style_count;  // styles 0 to this number are valid
    int32_t color_count;
    int (*Init)();
    int (*OpenViewport)(listgraph *graph);
    int (*Close)();
    int (*Clear)();
    int (*DrawLine)(int x1, int y1, int x2, int y2);
    int (*DrawArc)(int x0, int y0, int radius, double start, double end);
    int (*DrawText)(const char *text, int x, int y);
    int (*Reserved1)();
    int (*Reserved2)();
    int (*SetLinestyle)(int style);
    int (*SetColor)(int colour);
    int (*Update)();
    int (*Reserved3)();
    int (*Reserved4)();
    int (*Reserved5)();
    int (*Input)(DevRequest *request, DevResponse *response);
    int (*MapToScreen)(listgraph *graph, double x, double y, int *sx, int *sy);
};

extern DisplayDevice *current_device;
extern DisplayDevice *saved_device;

int DevOpenViewport(listgraph *graph);
int DevClear();
int DevDrawLine(int x1, int y1, int x2, int y2);
int DevDrawArc(int x0, int y0, int radius, double start, double end);
int DevDrawText(const char *text, int x, int y);
int DevSetLinestyle(int style);
int DevSetColor(int colour);
int DevUpdate();
int DevMapToScreen(listgraph *graph, double x, double y, int *sx, int *sy);

DisplayDevice *DevFind(const char *name);
// A named device becomes current until DevSwitch(nullptr) switches back; 0, or 1 on failure
// (switching back: the device's close failed, such as a hardcopy file that was not written).
int DevSwitch(const char *name);
int DevNone();
int DevUndefined();
int DevGenInput(DevRequest *request, DevResponse *response);
int DevGenMapToScreen(listgraph *graph, double x, double y, int *sx, int *sy);

// The seam of a screen device. The portable table has none, so between hardcopies no device is
// current and graphs report that they cannot open a viewport. A shell that can draw (the Windows
// program's graph window) installs its device record here: it is current whenever no hardcopy
// is switched in, and DevSwitch(nullptr) returns to it. The record must fill all 17 slots with
// the contracts of the table above; null takes the screen device away again.
void DevSetScreenDevice(DisplayDevice *device);

// Back to the state at start: no current or saved device, the table as built. Used by tests.
void DevResetModule();
