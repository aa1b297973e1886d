// File > Print and Page Setup: the print settings kept for the run, the print job with its
// progress dialog and abort procedure, and the two printouts (a text window, the Simulation
// Status tiles). The same job also draws into an enhanced metafile, where no printer exists.
#include "shell/win32/winbld.h"
#include "shell/win32/winshell.h"

#include <commdlg.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/billboard.h"
#include "shell/liveview.h"
#include "shell/printlogic.h"
#include "shell/win32/winres.h"

// Each printout goes through the one job record: the caller sets its contexts and printer flag,
// then run_print_job locks the main window, shows the progress dialog and calls PrintTextWindow or
// PrintSimStatus for each copy. Those two draw through WinPrintDevice and PrintPort, which reach
// the target only through job.dc. Cancel just clears job.proceed; the page calls and the abort
// procedure read it and stop the job. The dialog choices live in settings, which Print and Page
// Setup share for the whole run.
UINT printToMetafileMessage = RegisterWindowMessageA("BLDPrintToMetafile");

namespace {

// Holds nothing usable until PrintInitDlg has run, which settingsReady records.
PRINTDLGA settings;
bool settingsReady = false;
#ifndef _WIN64
// The 32-bit record is packed to bytes; natural alignment would round its 66 bytes up to 68.
static_assert(sizeof(PRINTDLGA) == 66, "the 32-bit print dialog record");
#endif

// Shared by the whole file because the abort procedure and the dialog procedure are called by
// Windows with no pointer of ours.
struct PrintJob {
    HDC dc = nullptr;
    bool printer = false;  // false: a metafile, which has no pages of its own
    HDC measure = nullptr; // where text is measured: Wine's metafile contexts measure nothing
    char docName[257] = "";
    int proceed = 0;       // 0 after Cancel
    HWND progress = nullptr;
} job;

// The width is in the units of job.measure, not job.dc. A failed measurement leaves the zeroed
// size, so the answer is then 0.
int measured_width(const char *text, int count)
{
    SIZE size = {};
    GetTextExtentPoint32A(job.measure, text, count, &size);
    return size.cx;
}

// A metafile gets the advances measured on the screen, which Wine's metafile contexts cannot.
void draw_text(int x, int y, const char *text, int count)
{
    // A printer spaces its own text. A count above 1024 would overrun the two arrays below, so it
    // also takes the plain call.
    if (job.printer || count <= 0 || count > 1024) {
        TextOutA(job.dc, x, y, text, count);
        return;
    }
    int ends[1024];
    int advances[1024];
    SIZE size = {};
    GetTextExtentExPointA(job.measure, text, count, 0, nullptr, ends, &size);
    // ends holds running widths from the start of the text, while ExtTextOut wants one step per
    // character: ends of 7, 12, 20 become advances of 7, 5, 8.
    for (int i = 0; i < count; i++)
        advances[i] = ends[i] - (i ? ends[i - 1] : 0);
    ExtTextOutA(job.dc, x, y, 0, nullptr, text, count, advances);
}

class WinPrintDevice : public PrintDevice {
public:
    int Width(const char *text, int count) override { return measured_width(text, count); }
    // job.proceed is tested first, so after Cancel no new page is begun. A metafile skips the GDI
    // page call and counts as a success.
    bool StartPage() override { return job.proceed && (!job.printer || ::StartPage(job.dc) > 0); }
    bool EndPage() override { return job.proceed && (!job.printer || ::EndPage(job.dc) > 0); }
    void Draw(int x, int y, const char *text, int count) override { draw_text(x, y, text, count); }
};

// Tiles on paper: black lines and text on white, nothing erased or filled.
class PrintPort : public LivePort {
public:
    void Erase(const ViewBox &) override {}
    void Frame(const ViewBox &b) override
    {
        // Rectangle fills with the selected brush; the null brush leaves the inside as it is and
        // draws only the outline.
        HGDIOBJ old = SelectObject(job.dc, GetStockObject(NULL_BRUSH));
        Rectangle(job.dc, b.left, b.top, b.right, b.bottom);
        SelectObject(job.dc, old);
    }
    void FillFrame(const ViewBox &) override {}
    void Ellipse(const ViewBox &b) override { ::Ellipse(job.dc, b.left, b.top, b.right, b.bottom); }
    void MoveTo(int x, int y) override { MoveToEx(job.dc, x, y, nullptr); }
    void LineTo(int x, int y) override { ::LineTo(job.dc, x, y); }
    void Text(int x, int y, const char *text, int count) override { draw_text(x, y, text, count); }
    int TextWidth(const char *text, int count) override { return measured_width(text, count); }
    void SelectBrush(int) override {}
};

// Without a page choice in the dialog the range keeps the defaults PrintPageRange gives itself. A
// metafile print reads the same settings.
PrintPageRange chosen_range()
{
    PrintPageRange range;
    if (settingsReady && (settings.Flags & PD_PAGENUMS)) {
        range.first = settings.nFromPage;
        range.last = settings.nToPage;
    }
    return range;
}

bool is_text_window(HWND window)
{
    // The null test matters: before the text windows exist their handles are null too, and a null
    // window would compare equal to them.
    return window && (window == errorsWindow || window == outputWindow);
}

INT_PTR CALLBACK PrintingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (BLD_DialogHook(dialog, message, wParam, lParam, BLD_ALIGN_MODELESS, BLD_HELP_PRINTING, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        // This runs inside CreateDialogA, so job.docName has to be filled before the dialog is
        // created.
        SetDlgItemTextA(dialog, 100, job.docName);
        return TRUE;
    case WM_COMMAND:
        // Any command counts as Cancel. The dialog stays up; run_print_job destroys it once the
        // drawing has unwound.
        job.proceed = 0;
        return TRUE;
    default:
        return FALSE;
    }
}

// GDI calls this during a printer job. Pumping messages here lets a click on Cancel reach
// PrintingDlgProc, and the zero then returned makes GDI abort the job.
BOOL CALLBACK PrintAbortProc(HDC, int)
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // IsDialogMessageA has already dispatched what it accepts; going on would deliver the
        // message twice.
        if (job.progress && IsDialogMessageA(job.progress, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (billboard)
        BillboardSetAlive(billboard);
    return job.proceed;
}

// Prints child (a text window, else the tiles) copies times into job.dc.
void run_print_job(HWND child, int copies)
{
    // An earlier job may have been cancelled and left this at 0.
    job.proceed = 1;
    // The abort procedure dispatches messages in the middle of the job, so the main window is
    // disabled to keep its menu from starting another one.
    if (mainWindow)
        EnableWindow(mainWindow, FALSE);
    if (job.printer)
        SetAbortProc(job.dc, PrintAbortProc);
    job.docName[0] = '\0';
    if (child)
        GetWindowTextA(child, job.docName, sizeof job.docName);
    job.progress = CreateDialogA(appInstance, "CNXPRINT", mainWindow, PrintingDlgProc);
    if (job.progress)
        ShowWindow(job.progress, SW_SHOW);
    DOCINFOA doc = {};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = job.docName;
    bool ok = !job.printer || StartDocA(job.dc, &doc) > 0;
    // The first copy that fails or is cancelled ends the loop.
    for (int copy = 0; ok && copy < copies; copy++)
        ok = is_text_window(child) ? PrintTextWindow(child) : PrintSimStatus();
    if (!ok) {
        // job.proceed still set means that GDI or the printout failed; cleared means the user
        // cancelled.
        if (job.proceed)
            MessageBoxA(mainWindow, "Printing failed.", "", MB_OK | MB_ICONHAND);
        else
            MessageBoxA(mainWindow, "Printing aborted.", "", MB_OK | MB_ICONINFORMATION);
    }
    if (job.printer)
        EndDoc(job.dc);
    if (job.progress)
        DestroyWindow(job.progress);
    // PrintAbortProc tests this handle, so it must not keep naming a destroyed window.
    job.progress = nullptr;
    if (mainWindow)
        EnableWindow(mainWindow, TRUE);
}

HWND active_child()
{
    return mdiClient ? reinterpret_cast<HWND>(SendMessageA(mdiClient, WM_MDIGETACTIVE, 0, 0))
                     : nullptr;
}

}  // namespace

// Only the first call fills the record; later calls keep the printer, the pages and the owner
// chosen before.
void PrintInitDlg(HWND owner)
{
    if (settingsReady)
        return;
    settings = PRINTDLGA{};
    settings.lStructSize = sizeof settings;
    settings.hwndOwner = owner;
    settings.nFromPage = settings.nToPage = settings.nMinPage = 1;
    settings.nMaxPage = PRINT_LAST_PAGE;
    settings.nCopies = 1;
    settingsReady = true;
}

int BLD_PrintMainUDCFunc(HWND, UINT, WPARAM, LPARAM)
{
    // The window to print is settled before the print dialog opens.
    HWND child = active_child();
    PrintInitDlg(mainWindow);
    // The dialog also writes to Flags, so they are built anew each time and only the page-range
    // choice is carried over. PD_RETURNDC is what makes the dialog fill hDC.
    settings.Flags = PD_RETURNDC | PD_NOSELECTION | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE |
                     (settings.Flags & PD_PAGENUMS);
    // A cancelled dialog still returns 1, since the menu command was handled.
    if (!PrintDlgA(&settings) || !settings.hDC)
        return 1;
    job.dc = job.measure = settings.hDC;
    job.printer = true;
    run_print_job(child, settings.nCopies ? settings.nCopies : 1);
    DeleteDC(job.dc);
    // settings outlives the job, so the deleted context must not stay in it.
    settings.hDC = nullptr;
    job.dc = job.measure = nullptr;
    return 1;
}

int BLD_PageSetupMainUDCFunc(HWND, UINT, WPARAM, LPARAM)
{
    PrintInitDlg(mainWindow);
    // The dialog works on a copy, so Cancel leaves settings as they were. After OK the old Flags
    // go back in, because PD_PRINTSETUP would otherwise replace the page-range choice.
    PRINTDLGA setup = settings;
    setup.Flags = PD_PRINTSETUP;
    if (PrintDlgA(&setup)) {
        setup.Flags = settings.Flags;
        settings = setup;
    }
    return 1;
}

int PrintTextWindow(HWND window)
{
    // The frame window keeps the handle of its edit control in its user data; without one the
    // printout fails.
    HWND edit = window ? reinterpret_cast<HWND>(GetWindowLongPtrA(window, GWLP_USERDATA)) : nullptr;
    if (!edit)
        return 0;
    std::vector<std::string> texts;
    int count = static_cast<int>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
    for (int i = 0; i < count; i++) {
        // EM_GETLINE reads the buffer's capacity from its first word and adds no terminator, so
        // the returned length alone bounds the string.
        char buffer[PRINT_LINE_MAX + 1];
        *reinterpret_cast<WORD *>(buffer) = PRINT_LINE_MAX;
        LRESULT got = SendMessageA(edit, EM_GETLINE, i, reinterpret_cast<LPARAM>(buffer));
        texts.emplace_back(buffer, got > 0 ? static_cast<size_t>(got) : 0);
    }
    // The pointers are taken in a second pass because a growing texts moves its strings, which
    // would leave earlier pointers dangling.
    std::vector<const char *> lines;
    for (const std::string &t : texts)
        lines.push_back(t.c_str());
    SIZE blank = {};
    GetTextExtentPoint32A(job.measure, " ", 1, &blank);
    WinPrintDevice device;
    return PrintTextLines(device, lines.data(), count, GetDeviceCaps(job.dc, HORZRES),
                          GetDeviceCaps(job.dc, VERTRES), blank.cy, chosen_range()) ? 1 : 0;
}

int PrintSimStatus()
{
    // Whole-number enlargement from view units to device dots: 600 dots per inch gives 600 / 85 =
    // 7, and 72 gives 0, which is raised to 1.
    int scaleX = std::max(1, GetDeviceCaps(job.dc, LOGPIXELSX) / 85);
    int scaleY = std::max(1, GetDeviceCaps(job.dc, LOGPIXELSY) / 85);
    const ViewState &view = liveView;
    int slotsPerPage = PrintSlotOfRow(GetDeviceCaps(job.dc, VERTRES) / scaleY, view.headerTop,
                                      view.rowPitch);
    // the tiles that have a place now (the run's own count is reset when it ends)
    int placed = 0;
    // Remote tiles and tiles with a zero bottom edge are left out here and in the page loop; the
    // two tests must agree or the page count goes wrong.
    for (const ViewTile *tile = view.tileList; tile; tile = tile->next)
        placed += !tile->remote && tile->box.bottom != 0;
    int pages = PrintTilePages(placed, slotsPerPage);
    PrintPageRange range = chosen_range();
    PrintPort paper;
    // The view's drawing routines use the current port and scale. Both are switched to paper here
    // and put back at the end, also after a failed page.
    LivePort *screen = GdiPort();
    GdiSetPort(&paper);
    GdiSetScale(scaleX, scaleY);
    WinPrintDevice device;
    bool ok = true;
    for (int page = range.first; ok && page <= pages && page <= range.last; page++) {
        if (!device.StartPage()) {
            ok = false;
            break;
        }
        int firstSlot = (page - 1) * slotsPerPage;
        // Two slots make a row, so the origin moves up by the rows already printed: with 6 slots a
        // page, page 2 starts at slot 6 and moves up 3 row pitches.
        SetViewportOrgEx(job.dc, 0, -(firstSlot / 2) * view.rowPitch * scaleY, nullptr);
        ViewTile *list = liveView.tileList;
        for (ViewTile *tile = list; tile; tile = tile->next) {
            if (tile->remote || tile->box.bottom == 0)
                continue;
            // The row gives the slot of its left tile; a tile beyond the template's right edge is
            // the right one and takes the next slot.
            int slot = PrintSlotOfRow(tile->box.top, view.headerTop, view.rowPitch) +
                       (tile->box.left > view.tileTemplate.right ? 1 : 0);
            if (slot < firstSlot || slot >= firstSlot + slotsPerPage)
                continue;
            // the list routines draw this one tile while the list holds only it
            ViewTile *next = tile->next;
            tile->next = nullptr;
            liveView.tileList = tile;
            ViewDrawLabels();
            GdiFrameBox(tile->box);
            ViewDrawPoints(tile);
            ViewRedrawTraces();
            // The link must be back before the loop steps on, since the step reads tile->next.
            tile->next = next;
            liveView.tileList = list;
        }
        SetViewportOrgEx(job.dc, 0, 0, nullptr);
        ok = device.EndPage();
    }
    GdiResetScale();
    GdiSetPort(screen);
    return ok ? 1 : 0;
}

int PrintToMetafile(HWND window, const char *path)
{
    // the frame is the whole page of the screen, so that a player maps pixels one to one
    HDC screen = GetDC(nullptr);
    // The frame is given in hundredths of a millimetre and the screen size in millimetres, hence
    // the factor of 100.
    RECT page = {0, 0, GetDeviceCaps(screen, HORZSIZE) * 100, GetDeviceCaps(screen, VERTSIZE) * 100};
    ReleaseDC(nullptr, screen);
    HDC dc = CreateEnhMetaFileA(nullptr, path, &page, "Voltrax4\0Print\0");
    if (!dc)
        return 0;
    job.dc = dc;
    // A memory context compatible with the screen does the measuring that draw_text needs for a
    // metafile.
    job.measure = CreateCompatibleDC(nullptr);
    job.printer = false;
    run_print_job(window, 1);
    DeleteDC(job.measure);
    job.dc = job.measure = nullptr;
    HENHMETAFILE file = CloseEnhMetaFile(dc);
    if (!file)
        return 0;
    // This frees only the handle; the file on disk stays.
    DeleteEnhMetaFile(file);
    return 1;
}
