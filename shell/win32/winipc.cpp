// The Windows program's side of the sibling dispatcher: the DDE server's buffers and callbacks,
// the boxes and beeps, and the live view.
#include "shell/liveview.h"
#include "shell/siblingdispatch.h"
#include "shell/win32/winlink.h"
#include "shell/win32/winshell.h"

#include "shell/billboard.h"

namespace {

// Supplies the sibling dispatcher with its Windows actions by forwarding to the link, window and
// view functions; IpcInstallHost makes the one static object current.
class WinSiblingHost : public SiblingHost {
public:
    const char *Received() override { return IpcReceived(); }
    void EnableCallback() override { IpcEnableCallback(); }
    void ReportError(const char *text) override { IpcReportError(text); }
    void Box(const char *text) override { MessageBoxA(GetActiveWindow(), text, "", MB_OK | MB_ICONERROR); }
    void Beep(ParseBeep beep) override
    {
        // Beep waits until the tone ends, so the coded signal holds the caller for 300 ms and the
        // link signal for 600 ms; other values are silent.
        if (beep == BEEP_CODED) {
            ::Beep(400, 100);
            ::Beep(500, 100);
            ::Beep(600, 100);
        } else if (beep == BEEP_IPC) {
            ::Beep(2000, 600);
        }
    }
    void CloseMain() override { CloseMainWindow(); }
    uint32_t BillboardAddress() override
    {
        // Narrowed to 32 bits through uintptr_t.
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(billboard));
    }
    bool LiveViewIsAc() override { return liveView.currentType == ViewTypeOfWord("ac"); }
    void MarkRemoteDirty() override { ViewMarkRemoteDirty(); }
};

WinSiblingHost host;

}  // namespace

void IpcInstallHost()
{
    // The host is static, so the pointer stays valid.
    siblingHost = &host;
}
