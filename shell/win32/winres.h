// Resource and command ids of the Windows program, shared by the resource script and the code.
#pragma once

#define IDM_PRINT 4000
#define IDM_PAGE_SETUP 4001
#define IDM_SHOW_CLIPBOARD 4002
#define IDM_AUTO_SIZE 4003
#define IDM_SAVE_PREFS 4004
#define IDM_ACTION_ORVAS 4005
#define IDM_ACTION_SCOPE 4006
#define IDM_ACTION_SCHEMATIC 4007
#define IDM_ACTION_TEXT_EDIT 4008
#define IDM_EXIT 10006
#define IDM_UNDO 10007
#define IDM_CUT 10008
#define IDM_COPY 10009
#define IDM_PASTE 10010
#define IDM_HELP_CONTENTS 10013
#define IDM_HELP_ON_HELP 10014
#define IDM_ABOUT 10015
#define IDM_SELECT_ALL 10025
#define IDM_SIM_CONTROL 10026
#define IDC_TEXT_EDIT 10024
#define IDM_FIRST_CHILD 12000
// The Window menu's items for owned windows: a range of their own, apart from the ids the MDI
// client gives its children's items from IDM_FIRST_CHILD up.
#define IDM_FIRST_WINDOW_ITEM 13000
