// Simulation Control, Waveform Scaling, Script Help and the Command window on the Win32 API;
// what they decide is portable (shell/simctrl.*, shell/wfmscale.*).
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/shellsvc.h"
#include "frontend/cpcommands.h"
#include "frontend/ftmain.h"
#include "frontend/ftrun.h"
#include "input/inpckt.h"
#include "kernel/cktdefs.h"
#include "output/vecdefs.h"
#include "shell/batchrun.h"
#include "shell/billboard.h"
#include "shell/circuitquery.h"
#include "shell/idlestep.h"
#include "shell/liveview.h"
#include "shell/simctrl.h"
#include "shell/wfmscale.h"
#include "shell/win32/winbld.h"
#include "shell/win32/winres.h"
#include "shell/win32/winshell.h"
#include "shell/win32/winsimctrl.h"
#include "shell/win32/wintools.h"

// Dialog procedures turn clicks into calls of command and the press routines, which read the
// controls, build command lines and run them through cp_evloop while the button's message is still
// being handled. Flags in simCtrl and idle tell the rest of the program what is running and keep a
// second command from starting inside the first. SimCtrlCreate has to come before
// SimCtrlBuildScriptMenu, which fills, places and shows the window. In the other direction,
// SimCtrlInstallHooks gives the core the routines that keep the plot list and the analysis radio
// in step with a run. The modal dialogs get their input through scriptHelpRow or a pair of points.
HWND simCtrlWindow = nullptr;
HWND commandWindow = nullptr;

namespace {

HMENU atomsMenu = nullptr;
// Set by build_atoms_menu; command needs it to tell the menu's ids from those of the buttons.
int atomRows = 0;
int scriptHelpRow = 0;
// The list index last acted on, -1 for none. Choosing the same entry again then runs no second
// setplot.
LRESULT rememberedPlot = -1;
// The edit control's own procedure, to which script_edit_proc passes what it does not handle.
WNDPROC scriptEditProc = nullptr;
HBRUSH whiteBrush = nullptr;
HFONT scriptFont = nullptr;
// The window's size when it was created, used as its minimum. It is zero until init_dialog has
// measured it.
POINT smallest = {};
// The client size that the script editor was last fitted to.
SIZE lastClient = {};

// A missing or empty control gives an empty string. The buffer has one byte more than the text
// because GetWindowTextA writes a terminator, which the resize then drops.
std::string control_text(HWND window, int id)
{
    HWND control = GetDlgItem(window, id);
    int n = control ? GetWindowTextLengthA(control) : 0;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    if (n > 0)
        GetWindowTextA(control, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    return text;
}

bool run_in_progress()
{
    return ft_curckt && ft_curckt->inProgress;
}

// A plain function, so that SimCtrlRunScriptLines can be handed its address.
void run_line(const char *line)
{
    cp_evloop(line);
}

void error_box(const char *template_name)
{
    std::string text = "Cannot create dialog box ";
    text += template_name;
    MessageBoxA(mainWindow, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
}

void resume_command()
{
    BusyCursorOn();
    com_resume(nullptr);
    BusyCursorOff();
}

// Makes the plot chosen in the list the current one by running a setplot command. resync tells
// whether the live view is to follow as well.
void set_plot(bool resync)
{
    HWND list = GetDlgItem(simCtrlWindow, IDC_SC_PLOTS);
    LRESULT index = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR)
        return;
    char name[256] = "";
    // CB_GETLBTEXT takes no buffer size, so the length is checked first: 255 characters fit with
    // their terminator, 256 are refused.
    if (SendMessageA(list, CB_GETLBTEXTLEN, index, 0) >= static_cast<LRESULT>(sizeof name))
        return;
    SendMessageA(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(name));
    std::string line = "setplot ";
    line += name;
    // The quiet switch is on only around this one command and has to be turned off again after it.
    plot_quiet_switch(1);
    cp_evloop(line.c_str());
    plot_quiet_switch(0);
    if (resync)
        ViewSyncPlot();
}

// Selects the first listed plot whose name begins with the analysis name, so "tran" would take an
// entry "tran2". A null name matches nothing.
void select_plot_of_type(const char *analysis, bool resync)
{
    HWND list = GetDlgItem(simCtrlWindow, IDC_SC_PLOTS);
    LRESULT n = SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; analysis && i < n; ++i) {
        char item[256] = "";
        if (SendMessageA(list, CB_GETLBTEXTLEN, i, 0) >= static_cast<LRESULT>(sizeof item))
            continue;
        SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
        if (!item[0])
            break;
        if (std::strncmp(item, analysis, std::strlen(analysis)) == 0) {
            SendMessageA(list, CB_SETCURSEL, i, 0);
            // CB_SETCURSEL sends no CBN_SELCHANGE to the dialog, so the index is remembered and
            // the plot set here by hand.
            rememberedPlot = i;
            simCtrl.savedRadio = SimCtrlCheckedAnalysis();
            set_plot(resync);
            return;
        }
    }
    // No such plot exists yet: the radio goes back to the last accepted analysis, and the beep
    // tells the user.
    if (simCtrl.savedRadio)
        SimCtrlCheckRadio(simCtrl.savedRadio);
    MessageBeep(MB_OK);
}

// Start and DoScript run commands inside the button's message; a click that was queued before
// the buttons went off must not start a second command inside the first one's pumps.
int commandDepth = 0;

void press_start()
{
    // Both tests are needed: commandDepth covers a command that has not returned, the other a
    // circuit whose run is still marked in progress.
    if (commandDepth || run_in_progress())
        return;
    commandDepth++;
    idle.quietBanners = 1;
    idle.persistRun = 1;
    idle.measRefresh = 1;
    BusyCursorOn();
    int letter = SimCtrlCheckedAnalysis();
    // With no radio checked, SIMCTRL_RADIO_OP is checked and started.
    if (!letter) {
        SimCtrlCheckRadio(SIMCTRL_RADIO_OP);
        letter = SIMCTRL_RADIO_OP;
    }
    simCtrl.lastStarted = letter;
    std::string line = SimCtrlStartLine(letter);
    // An empty start line runs nothing, but the flags below are still put back.
    if (!line.empty())
        cp_evloop(line.c_str());
    idle.quietBanners = 0;
    idle.measRefresh = 0;
    BusyCursorOff();
    idle.persistRun = 0;
    commandDepth--;
}

// The Abort button, Escape in the script editor and SimCtrlPressAbortButton all end here.
void press_abort()
{
    SimCtrlPressAbort(run_in_progress());
}

void press_doscript(HWND window)
{
    if (commandDepth || simCtrl.scriptRunning)
        return;
    std::string text = control_text(window, IDC_SC_SCRIPT);
    // The script is checked as a whole before its first line runs, so an unbalanced one has no
    // partial effect. A null message means that it is balanced.
    if (const char *message = SimCtrlBalanceMessage(SimCtrlScriptBalance(text.c_str()))) {
        MessageBoxA(window, message, nullptr, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
        return;
    }
    commandDepth++;
    idle.quietBanners = 1;
    SimCtrlRunScript(window, IDC_SC_SCRIPT);
    idle.quietBanners = 0;
    idle.measRefresh = 0;
    commandDepth--;
}

// Rebuilds the menu from the command table and sets atomRows to match; the two must change
// together.
void build_atoms_menu()
{
    // Destroying the menu also destroys the popups attached to it.
    if (atomsMenu)
        DestroyMenu(atomsMenu);
    atomsMenu = CreatePopupMenu();
    auto groups = ScriptAtomGroups(cp_commands, &atomRows);
    for (int g = 0; g < SCRIPT_ATOM_GROUPS; ++g) {
        HMENU popup = CreatePopupMenu();
        for (const ScriptAtom &a : groups[static_cast<size_t>(g)])
            AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(a.id), a.name.c_str());
        // With MF_POPUP the id argument carries the popup's handle.
        AppendMenuA(atomsMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), scriptAtomGroupNames[g]);
    }
}

void open_atoms_menu(HWND window)
{
    if (!atomsMenu)
        build_atoms_menu();
    RECT r;
    GetWindowRect(GetDlgItem(window, IDC_SC_ATOMS), &r);
    // The menu's top right corner is put on the button's. The choice comes back to the window as
    // WM_COMMAND, where command looks it up with ScriptAtomRow.
    TrackPopupMenu(atomsMenu, TPM_RIGHTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, r.right, r.top, 0, window, nullptr);
}

LRESULT CALLBACK script_edit_proc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Escape is taken before the edit control sees it and acts as Abort.
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        press_abort();
        return 0;
    }
    return CallWindowProcA(scriptEditProc, edit, message, wParam, lParam);
}

void init_dialog(HWND window)
{
    HWND edit = GetDlgItem(window, IDC_SC_SCRIPT);
    if (!whiteBrush)
        whiteBrush = CreateSolidBrush(RGB(255, 255, 255));
    // A negative height asks for the height of the characters without the leading; a dialogScale
    // of 1.5 gives -18.
    scriptFont = CreateFontA(static_cast<int>(-12 * dialogScale), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             FIXED_PITCH | FF_MODERN, "Courier New");
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(scriptFont), FALSE);
    // SetWindowLongPtrA returns the procedure it replaces, which script_edit_proc needs for all
    // other messages.
    scriptEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(script_edit_proc)));
    // Matches the Accumulate box while it is not checked.
    replacePlots = 1;
    BLD_SetWindowIcon(window, "VX4CTRL");
    SetDlgItemTextA(window, IDC_SC_PERSISTENCE, "1");
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    smallest = POINT{outer.right - outer.left, outer.bottom - outer.top};
    lastClient = SIZE{client.right, client.bottom};
}

// The script editor keeps its margins as the window changes size.
void resize(HWND window, int width, int height)
{
    HWND edit = GetDlgItem(window, IDC_SC_SCRIPT);
    // WM_SIZE can arrive before init_dialog has measured the client, and then there is no earlier
    // size to compare with.
    if (!edit || !lastClient.cx)
        return;
    RECT r;
    GetWindowRect(edit, &r);
    // GetWindowRect answers in screen coordinates, while MoveWindow wants those of the parent's
    // client area.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&r), 2);
    // The editor grows by as much as the client did: when the client goes from 400 to 450 wide, an
    // editor of 300 becomes 350.
    MoveWindow(edit, r.left, r.top, r.right - r.left + width - lastClient.cx,
               r.bottom - r.top + height - lastClient.cy, TRUE);
    lastClient = SIZE{width, height};
}

// Sorts an id in three steps: analysis radios, then script menu entries, then buttons and lists.
// run_word comes through here too, so a typed word meets the same guards as a click.
void command(HWND window, int id, int code)
{
    if (id >= IDC_SC_RADIO_FIRST && id <= IDC_SC_RADIO_LAST) {
        // A click on the radio already in force does nothing; another one switches to a plot of
        // its analysis or is undone.
        if (code == BN_CLICKED && id != simCtrl.savedRadio)
            select_plot_of_type(SimCtrlAnalysisName(id), true);
        return;
    }
    int row = ScriptAtomRow(id, atomRows);
    if (row >= 0) {
        ScriptHelpForCommand(window, row);
        return;
    }
    switch (id) {
    case IDC_SC_START: press_start(); break;
    case IDC_SC_PAUSE: SimCtrlPressPause(run_in_progress()); break;
    case IDC_SC_RESUME: SimCtrlPressResume(resume_command); break;
    case IDC_SC_ABORT:
    case IDCANCEL: press_abort(); break;
    case IDC_SC_DOSCRIPT: press_doscript(window); break;
    case IDC_SC_ATOMS: open_atoms_menu(window); break;
    case IDC_SC_COMMAND: CmdWinOpen(mainWindow, nullptr); break;
    case IDC_SC_ACCUMULATE:
        // The box means the opposite of the flag: checked keeps the old plots, so replacePlots
        // becomes 0.
        replacePlots = IsDlgButtonChecked(window, IDC_SC_ACCUMULATE) == BST_CHECKED ? 0 : 1;
        break;
    case IDC_SC_PLOTS:
        if (code == CBN_SELCHANGE) {
            LRESULT index = SendDlgItemMessageA(window, IDC_SC_PLOTS, CB_GETCURSEL, 0, 0);
            if (index != CB_ERR && index != rememberedPlot) {
                rememberedPlot = index;
                set_plot(true);
            }
        }
        break;
    case IDC_SC_EXPRESSION: SelMeasForExpressions(window); break;
    case IDC_SC_MEASURE: SelMeasForMeasurements(window); break;
    case IDC_SC_STIMULUS: SelStimOpen(mainWindow, nullptr); break;
    default: break;  // Enter
    }
}

// BLD_DialogHook sees each message first; what it handles never reaches the switch.
INT_PTR CALLBACK simctrl_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR hooked = 0;
    if (BLD_DialogHook(window, message, wParam, lParam, BLD_ALIGN_MODELESS, BLD_HELP_SIM_CONTROL, &hooked))
        return hooked;
    switch (message) {
    case WM_INITDIALOG:
        init_dialog(window);
        return TRUE;
    case WM_COMMAND:
        command(window, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DRAWITEM:
        if (wParam == IDC_SC_ATOMS) {
            BLD_Draw3DButton(reinterpret_cast<const DRAWITEMSTRUCT *>(lParam), "TBHELP", 1);
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLOREDIT: {
        int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        // Only the script and persistence fields are painted white; the others keep the dialog's
        // default.
        if (id != IDC_SC_SCRIPT && id != IDC_SC_PERSISTENCE)
            return FALSE;
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        // For this message a dialog procedure returns the brush itself, not TRUE.
        return reinterpret_cast<INT_PTR>(whiteBrush);
    }
    case WM_GETMINMAXINFO:
        // Windows sends this message before WM_INITDIALOG, while smallest is still zero.
        if (smallest.x)
            reinterpret_cast<MINMAXINFO *>(lParam)->ptMinTrackSize = smallest;
        return TRUE;
    case WM_SIZE:
        resize(window, LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    // An edit command of the main menu, carried in wParam and applied to the script editor.
    case WM_USER:
        EditMenuCommand(GetDlgItem(window, IDC_SC_SCRIPT), wParam);
        return TRUE;
    case WM_USER + 1: {
        HWND focus = GetFocus();
        // A dialog procedure's return value only says that the message was handled; the answer
        // goes through DWLP_MSGRESULT. It is the script editor's handle while that has the focus,
        // else 0.
        SetWindowLongPtrA(window, DWLP_MSGRESULT,
                          focus == GetDlgItem(window, IDC_SC_SCRIPT) ? reinterpret_cast<LONG_PTR>(focus) : 0);
        return TRUE;
    }
    case WM_CLOSE:
        CloseMainWindow();  // this window is the application's
        return TRUE;
    // Clearing simCtrlWindow turns the routines that test it into no-ops. whiteBrush is kept
    // because the Command window paints with it too.
    case WM_DESTROY:
        if (atomsMenu)
            DestroyMenu(atomsMenu);
        atomsMenu = nullptr;
        if (scriptFont)
            DeleteObject(scriptFont);
        scriptFont = nullptr;
        simCtrlWindow = nullptr;
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- Waveform Scaling ----

WfmScale wfm;

// A null name, as the Auto button passes, refreshes the two numbers only. An empty definition
// leaves its field as it was.
void show_range(HWND window, double height, double bottom, const char *name)
{
    SetDlgItemTextA(window, IDC_WS_HEIGHT, WfmScaleFormat(height).c_str());
    SetDlgItemTextA(window, IDC_WS_BOTTOM, WfmScaleFormat(bottom).c_str());
    if (!name)
        return;
    SetDlgItemTextA(window, IDC_WS_NAME, name);
    std::string definition = ViewDefinitionText(name);
    if (!definition.empty())
        SetDlgItemTextA(window, IDC_WS_DEFINITION, definition.c_str());
}

INT_PTR CALLBACK wfmscale_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR hooked = 0;
    if (BLD_DialogHook(window, message, wParam, lParam, BLD_ALIGN_MODAL, BLD_HELP_WFM_SCALING, &hooked))
        return hooked;
    if (message == WM_INITDIALOG) {
        // lParam points at the two points of WfmScaleOpen: the position first, then the origin.
        const POINT *at = reinterpret_cast<const POINT *>(lParam);
        WfmScaleInit(wfm, at[0].x, at[0].y, at[1].x, at[1].y);
        SendDlgItemMessageA(window, IDC_WS_NAME, EM_LIMITTEXT, 64, 0);
        // A new tile has no range to show, so the fields stay as they are and the Delete button
        // reads Insert.
        if (wfm.newTile)
            SetDlgItemTextA(window, IDC_WS_DELETE, "Insert");
        else
            show_range(window, static_cast<double>(wfm.tile->yHigh) - wfm.tile->yLow, wfm.tile->yLow,
                       wfm.tile->vectorName);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    std::string name = control_text(window, IDC_WS_NAME);
    std::string height = control_text(window, IDC_WS_HEIGHT);
    std::string bottom = control_text(window, IDC_WS_BOTTOM);
    switch (LOWORD(wParam)) {
    case IDC_WS_AUTO: {
        double h = 0, b = 0;
        WfmScaleAuto(wfm, name.c_str(), &h, &b);
        show_range(window, h, b, nullptr);
        // Auto returns here and so leaves the dialog open; the cases that break go on to
        // EndDialog.
        return TRUE;
    }
    case IDC_WS_DELETE:
        WfmScaleDeleteOrInsert(wfm, name.c_str(), height.c_str(), bottom.c_str());
        break;
    case IDOK:
    case IDC_WS_OK:
        WfmScaleOk(wfm, name.c_str(), height.c_str(), bottom.c_str());
        break;
    case IDCANCEL:
    case IDC_WS_CANCEL:
        WfmScaleCancel(wfm);
        break;
    // Also takes the notifications of the edit fields, which must not close the dialog.
    default:
        return FALSE;
    }
    EndDialog(window, 0);
    return TRUE;
}

// ---- Script Help and the Command window ----

HFONT helpFont = nullptr;

// Shows the command row that ScriptHelpForCommand stored in scriptHelpRow. OK puts the edited line
// into the script of Simulation Control.
INT_PTR CALLBACK scripthelp_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR hooked = 0;
    if (BLD_DialogHook(window, message, wParam, lParam, BLD_ALIGN_MODAL, BLD_HELP_SCRIPT_HELP, &hooked))
        return hooked;
    if (message == WM_INITDIALOG) {
        const CommandEntry &row = cp_commands[scriptHelpRow];
        // Created by whichever of the two windows opens first, then shared by both and kept.
        if (!helpFont)
            helpFont = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
        // Relies on the four field ids being consecutive, 103 to 106.
        for (int id = IDC_SH_PURPOSE; id <= IDC_SH_EDIT; ++id)
            SendDlgItemMessageA(window, id, WM_SETFONT, reinterpret_cast<WPARAM>(helpFont), FALSE);
        ScriptHelpText text = ScriptHelpOf(row);
        SetDlgItemTextA(window, IDC_SH_PURPOSE, text.purpose.c_str());
        SetDlgItemTextA(window, IDC_SH_SYNTAX, text.syntax.c_str());
        SetDlgItemTextA(window, IDC_SH_EXAMPLE, text.example.c_str());
        SetDlgItemTextA(window, IDC_SH_EDIT, text.edit.c_str());
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    if (LOWORD(wParam) == IDOK) {
        char text[256] = "";
        GetDlgItemTextA(window, IDC_SH_EDIT, text, 255);
        // An empty line inserts nothing, but OK still closes the dialog.
        if (text[0])
            SimCtrlInsertText(text);
    } else if (LOWORD(wParam) != IDCANCEL) {
        return FALSE;
    }
    EndDialog(window, LOWORD(wParam));
    return TRUE;
}

INT_PTR CALLBACK command_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR hooked = 0;
    if (BLD_DialogHook(window, message, wParam, lParam, BLD_ALIGN_MODELESS, BLD_HELP_COMMAND, &hooked))
        return hooked;
    switch (message) {
    case WM_INITDIALOG: {
        if (!helpFont)
            helpFont = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
        SendDlgItemMessageA(window, IDC_CW_TEXT, WM_SETFONT, reinterpret_cast<WPARAM>(helpFont), FALSE);
        BLD_SetWindowIcon(window, "VX4TOOL");
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_CW_DOSCRIPT)
            SimCtrlRunScript(window, IDC_CW_TEXT);
        else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            DestroyWindow(window);
        return TRUE;
    case WM_CTLCOLOREDIT:
        // Simulation Control may not have created the brush yet.
        if (!whiteBrush)
            whiteBrush = CreateSolidBrush(RGB(255, 255, 255));
        return reinterpret_cast<INT_PTR>(whiteBrush);
    case WM_CLOSE:
        DestroyWindow(window);
        return TRUE;
    case WM_DESTROY:
        // Lets the next CmdWinOpen create a new window instead of focusing a destroyed one.
        commandWindow = nullptr;
        return TRUE;
    default:
        return FALSE;
    }
}

// Changes the buttons alone; SimCtrlCheckRadio adds the bookkeeping.
void check_radio_only(int id)
{
    if (simCtrlWindow)
        CheckRadioButton(simCtrlWindow, IDC_SC_RADIO_FIRST, IDC_SC_RADIO_LAST, id);
}

// Lets a typed word press the button of the same name. It returns 1 when the word was one of these
// and 0 when it was not or there is no window.
int run_word(const char *word)
{
    if (!simCtrlWindow || !word)
        return 0;
    static const struct { const char *word; int id; } words[] = {
        {"start", IDC_SC_START}, {"pause", IDC_SC_PAUSE}, {"resume", IDC_SC_RESUME}, {"abort", IDC_SC_ABORT}};
    for (const auto &w : words)
        if (std::strcmp(word, w.word) == 0) {
            cp_resetcontrol();
            command(simCtrlWindow, w.id, BN_CLICKED);
            return 1;
        }
    return 0;
}

}  // namespace

void SimCtrlCreate(HWND parent)
{
    // There is one such window; a second call only gives it the focus.
    if (simCtrlWindow) {
        SetFocus(simCtrlWindow);
        return;
    }
    simCtrlWindow = CreateDialogA(appInstance, "SIMCTRL", parent, simctrl_proc);
    if (!simCtrlWindow) {
        error_box("SIMCTRL");
        return;
    }
    prefControlWindow = simCtrlWindow;  // its row of the preference file
    // Set only once the window exists, since run_word works on its buttons.
    ft_cmd_seams.simctrlRunWord = run_word;
    queryErrorLine = [](const char *text) { ShowErrorLine(text, 0); };
}

// Needs the window from SimCtrlCreate and does nothing without it. The plots are added before the
// list is synchronised, because that selects among them.
void SimCtrlBuildScriptMenu()
{
    if (!simCtrlWindow)
        return;
    for (Plot *p = plot_list; p; p = p->next)
        SimCtrlAddPlot(p->typeName);
    build_atoms_menu();
    SimCtrlSyncPlotCombo();
    simCtrl.savedRadio = SimCtrlCheckedAnalysis();
    SimCtrlSetPersistence(1);
    // the preference file's placement, else where it leaves the text windows in view
    if (!ApplyWindowPlacement("ControlWin"))
        PlaceToolWindow(simCtrlWindow, true);
    // Shown last, already in place, and without taking the focus from the active window.
    ShowWindow(simCtrlWindow, SW_SHOWNOACTIVATE);
}

// The control id doubles as the analysis letter, 102 being 'f'. The result is 0 without a window
// or a checked radio.
int SimCtrlCheckedAnalysis()
{
    if (!simCtrlWindow)
        return 0;
    for (int id = IDC_SC_RADIO_FIRST; id <= IDC_SC_RADIO_LAST; ++id)
        if (IsDlgButtonChecked(simCtrlWindow, id) == BST_CHECKED)
            return id;
    return 0;
}

// Besides the button this updates the remembered radio, the circuit's current job and the
// billboard's analysis byte, so it is useful without a window too.
void SimCtrlCheckRadio(int id)
{
    check_radio_only(id);
    simCtrl.savedRadio = id;
    if (ft_curckt && ft_curckt->ckt)
        if (AnalysisJob *job = SimCtrlRecordedJob(id, ft_curckt->ckt))
            if (id != SIMCTRL_RADIO_OP || !ft_curckt->ckt->curJob)
                ft_curckt->ckt->curJob = job;
    if (billboard)
        billboard[BB_ANALYSIS] = static_cast<unsigned char>(id);
}

void SimCtrlSyncPlotCombo()
{
    // Passing false leaves the live view alone, unlike a click on a radio.
    if (simCtrlWindow)
        select_plot_of_type(SimCtrlAnalysisName(SimCtrlCheckedAnalysis()), false);
}

// Without a window the answer is 1. Text that does not start with a number reads as 0.
int SimCtrlPersistence()
{
    if (!simCtrlWindow)
        return 1;
    char text[33] = "";
    GetDlgItemTextA(simCtrlWindow, IDC_SC_PERSISTENCE, text, sizeof text);
    return std::atoi(text);
}

void SimCtrlSetPersistence(int n)
{
    if (simCtrlWindow)
        SetDlgItemInt(simCtrlWindow, IDC_SC_PERSISTENCE, static_cast<UINT>(n), TRUE);
}

void SimCtrlPressAbortButton()
{
    press_abort();
}

void SimCtrlSetButtons(const SimCtrlButtons &b)
{
    if (!simCtrlWindow)
        return;
    const struct { int id; bool on; } buttons[] = {{IDC_SC_START, b.start}, {IDC_SC_PAUSE, b.pause},
                                                   {IDC_SC_RESUME, b.resume}, {IDC_SC_ABORT, b.abort},
                                                   {IDC_SC_DOSCRIPT, b.doScript}};
    for (const auto &button : buttons)
        EnableWindow(GetDlgItem(simCtrlWindow, button.id), button.on);
}

void SimCtrlInsertText(const char *text)
{
    // Replaces the selection, or inserts at the caret when nothing is selected; TRUE lets the user
    // undo it.
    if (simCtrlWindow)
        SendDlgItemMessageA(simCtrlWindow, IDC_SC_SCRIPT, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
}

void SimCtrlRunScript(HWND window, int editId)
{
    // Commands can pump messages, so a second request may arrive during a script; it is dropped,
    // not queued.
    if (idle.stimPending || simCtrl.scriptRunning)
        return;
    // The text is copied before anything runs, so editing it during the run does not change what
    // is executed.
    std::string text = control_text(window, editId);
    simCtrl.scriptRunning = 1;
    BusyCursorOn();
    // the Command window's lines are typed commands, kept in the history
    auto typed_line = [](const char *line) { cp_evloop_typed(line); };
    // The plus turns the lambda into a function pointer, giving both branches one type.
    SimCtrlRunScriptLines(text.c_str(), editId == IDC_CW_TEXT ? +typed_line : run_line);
    cp_resetcontrol();
    simCtrl.scriptRunning = 0;
    FlushProgramStreams();
    ViewAnalysisComplete();
    BusyCursorOff();
}

void ScriptHelpForCommand(HWND owner, int row)
{
    // The row has to be stored first, as the modal dialog reads it while it is being initialised.
    scriptHelpRow = row;
    ShowScriptHelp(owner, nullptr);
}

void ShowScriptHelp(HWND owner, const char *templateName)
{
    const char *name = templateName ? templateName : "SCRIPTHELP";
    // DialogBoxParamA returns -1 when the dialog could not be created.
    if (DialogBoxParamA(appInstance, name, owner, scripthelp_proc, 0) == -1)
        error_box(name);
}

void CmdWinOpen(HWND parent, const char *templateName)
{
    if (commandWindow) {
        SetFocus(commandWindow);
        return;
    }
    const char *name = templateName ? templateName : "COMMAND";
    commandWindow = CreateDialogA(appInstance, name, parent, command_proc);
    if (!commandWindow) {
        error_box(name);
        return;
    }
    PlaceToolWindow(commandWindow, false);
    ShowWindow(commandWindow, SW_SHOW);
}

void WfmScaleOpen(HWND parent, int x, int y, int originX, int originY)
{
    // The array can live on the stack because DialogBoxParamA returns only after the dialog has
    // closed.
    POINT at[2] = {{x, y}, {originX, originY}};
    if (DialogBoxParamA(appInstance, "WFMSCALE", parent, wfmscale_proc, reinterpret_cast<LPARAM>(at)) == -1)
        error_box("WFMSCALE");
    // The parent is repainted in full whichever button closed the dialog.
    InvalidateRect(parent, nullptr, TRUE);
}

// ---- the hooks the core calls ----

void SimCtrlNoteJob(int letter)
{
    // A letter outside the range, or no loaded circuit, changes nothing.
    if (letter >= SIMCTRL_JOB_FIRST && letter <= 128 && ft_curckt && ft_curckt->ckt) {
        // The job is recorded before the radio is checked, since SimCtrlCheckRadio looks it up.
        // For SIMCTRL_RADIO_OP the first recorded job is kept; for other letters the current job
        // replaces the old one.
        if (letter != SIMCTRL_RADIO_OP || !SimCtrlRecordedJob(letter, ft_curckt->ckt))
            SimCtrlRecordJob(letter, ft_curckt->ckt->curJob, ft_curckt->ckt);
        SimCtrlCheckRadio(letter);
    }
}

void SimCtrlRestoreRadio()
{
    // Zero means that no analysis has been remembered, so there is nothing to go back to.
    if (!simCtrl.savedRadio)
        return;
    SimCtrlCheckRadio(simCtrl.savedRadio);
    ViewSyncPlot();
}

static int add_plot(const char *typeName)
{
    // The plot named "constants" is kept out of the list.
    if (!simCtrlWindow || !typeName || std::strcmp(typeName, "constants") == 0)
        return 0;
    HWND list = GetDlgItem(simCtrlWindow, IDC_SC_PLOTS);
    // -1 searches the list from its start. A name already there is not added again, and the
    // comparison ignores case.
    if (SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(typeName)) == CB_ERR)
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(typeName));
    return 0;
}

// Brings the list in line with the core's current plot. It runs no setplot, since the plot has
// already been switched.
static void select_current_plot()
{
    if (!simCtrlWindow || !plot_cur || !plot_cur->typeName)
        return;
    HWND list = GetDlgItem(simCtrlWindow, IDC_SC_PLOTS);
    LRESULT index = SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(plot_cur->typeName));
    if (index != CB_ERR) {
        SendMessageA(list, CB_SETCURSEL, index, 0);
        // Remembering the index keeps a later choice of the same entry from setting the plot
        // again.
        rememberedPlot = index;
    }
    simCtrl.savedRadio = SimCtrlCheckedAnalysis();
}

static void check_analysis_type(int code)
{
    SimCtrlCheckRadio(SimCtrlRadioOfType(code));
}

// Fills in the slots through which the core reaches this window without knowing of Win32.
void SimCtrlInstallHooks(ShellServices &services)
{
    services.simCtrlAddPlot = add_plot;
    services.simCtrlSelectCurrentPlot = select_current_plot;
    services.simCtrlCheckAnalysisType = check_analysis_type;
    services.simCtrlHoldsTask = SimCtrlIsAnalysisTask;
    services.simCtrlKeepAnalysisCard = SimCtrlKeepAnalysisCard;
}

void SimCtrlCheckAnalysisName(const char *typeName)
{
    // A name that belongs to no radio gives 0 and leaves the checked one alone.
    if (int radio = SimCtrlRadioOfName(typeName))
        SimCtrlCheckRadio(radio);
}
