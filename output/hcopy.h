// The two hardcopy drivers, PostScript and plot(5): the routines of their display-device slots.
#pragma once

struct listgraph;

struct HardcopyDriver {
    int (*Init)();
    int (*OpenViewport)(listgraph *graph);
    int (*Close)();
    int (*Clear)();
    int (*DrawLine)(int x1, int y1, int x2, int y2);
    int (*DrawArc)(int x0, int y0, int radius, double start, double end);
    int (*DrawText)(const char *text, int x, int y);
    int (*SetLinestyle)(int style);
    int (*SetColor)(int colour);
    int (*Update)();
};

HardcopyDriver postscript_driver();
HardcopyDriver plot5_driver();
// The pen position and style words outlive a file; tests start each case from the state at start.
void hcopy_reset_state();
