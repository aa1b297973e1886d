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

// Simulation Control ("SIMCTRL"): the radios are the analysis letters 'f'..'l'.
#define IDC_SC_SCRIPT 100
#define IDC_SC_MODE_GROUP 101
#define IDC_SC_RADIO_FIRST 102
#define IDC_SC_RADIO_LAST 108
#define IDC_SC_EXPRESSION 109
#define IDC_SC_MEASURE 110
#define IDC_SC_STIMULUS 111
#define IDC_SC_COMMAND 112
#define IDC_SC_PLOTS_LABEL 115
#define IDC_SC_PLOTS 116
#define IDC_SC_ACCUMULATE 117
#define IDC_SC_PERSIST_LABEL 118
#define IDC_SC_PERSISTENCE 119
#define IDC_SC_START 120
#define IDC_SC_PAUSE 121
#define IDC_SC_RESUME 122
#define IDC_SC_ABORT 123
#define IDC_SC_DOSCRIPT 124
#define IDC_SC_ATOMS_LABEL 125
#define IDC_SC_ATOMS 126
#define IDC_SC_MODE_LABEL 127
// Waveform Scaling ("WFMSCALE")
#define IDC_WS_DEFINITION 100
#define IDC_WS_NAME 101
#define IDC_WS_HEIGHT 102
#define IDC_WS_BOTTOM 103
#define IDC_WS_AUTO 104
#define IDC_WS_DELETE 105
#define IDC_WS_CANCEL 106
#define IDC_WS_OK 107
#define IDC_WS_NAME_LABEL 108
#define IDC_WS_HEIGHT_LABEL 109
#define IDC_WS_BOTTOM_LABEL 110
#define IDC_WS_GROUP 111
// Script Help ("SCRIPTHELP") and the Command window ("COMMAND")
#define IDC_SH_PURPOSE_LABEL 100
#define IDC_SH_SYNTAX_LABEL 101
#define IDC_SH_EXAMPLE_LABEL 102
#define IDC_SH_PURPOSE 103
#define IDC_SH_SYNTAX 104
#define IDC_SH_EXAMPLE 105
#define IDC_SH_EDIT 106
#define IDC_SH_EDIT_LABEL 107
#define IDC_CW_TEXT 100
#define IDC_CW_DOSCRIPT 113
