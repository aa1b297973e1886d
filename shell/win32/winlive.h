// The live view's Windows side: its drawing port on the Simulation Status window.
#pragma once
#include <windows.h>

struct ShellServices;

void LiveViewOpen();   // takes the window's device context; once, at start
void LiveInstallHooks(ShellServices &services);  // the live view's slots of the shell services
void LiveViewClose();  // gives it back at shutdown
void LiveViewPaint(HDC dc);  // repaints boxes, traces and labels from their lists
// The emblem in the version pane, drawn through the live view's layer on the pane's paint context.
void MemPaneDrawEmblem(HDC dc, HWND pane, int x, int y, int shift);
void LiveViewResize(int width, int height);  // the view and its status line follow the window
// The Simulation Status view's scroll area, as the layout of the tiles sets it: the scroll
// bars' ranges (winchild.cpp).
void SimStatSetScrollRange(int width, int height);
