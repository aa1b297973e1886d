// Message 1224 of the main window: each record a sibling poked, handed on by the DDE server.
#include "shell/win32/winlink.h"

int IpcDispatch(WPARAM kind, LPARAM)
{
    if (kind >= 1 && kind <= 3)
        IpcEnableCallback();
    else
        IpcReportError("Unknown IPC message.");
    return 0;
}
