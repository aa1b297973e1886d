// The DDEML server of the sibling link. Each accepted poke is handed synchronously to the main
// window as message 1224; until the dispatcher calls IpcEnableCallback, later pokes are held
// by DDEML (CBR_BLOCK), so a remote script that pumps messages never sees a second one.
#include "shell/win32/winlink.h"
#include "shell/win32/winshell.h"

#include <ddeml.h>

#include <cstring>

#include "shell/billboard.h"
#include "shell/siblinglink.h"
#include "shell/siblingrecord.h"
#include "shell/siblingsvc.h"

// Runs the server side of a DDE conversation and turns outgoing records into advise updates.
// IpcInit stores the job name, clears both buffers and, for LINK_SERVER_CLASS, starts the server;
// from then on DDEML drives the code through IpcServerCallback. Incoming pokes land in
// receiveBuffer, which the main window's handler reads through IpcReceived and gives up again with
// IpcEnableCallback. Outgoing events are formatted into sendBuffer and fetched from there when
// DDEML asks for the advised data. ddeBusy is set while a poke is being handled, and the handler
// has to end with IpcEnableCallback or later pokes stay held.
int ddeBusy = 0;

namespace {

constexpr unsigned char BB_FLAG_SHOW_LINK_ERRORS = 0x10;

// All handles here belong to the one DDEML instance and mean nothing after it is uninitialised, so
// the struct is reset as a whole. The arrays follow the order of LINK_TOPICS and LINK_ITEMS;
// post_record indexes items with ITEM_PROBE, so the enum and the table must agree.
struct IpcDdeState {
    DWORD instance = 0;
    HSZ service = nullptr;
    HSZ topics[2] = {};
    HSZ items[4] = {};
};

IpcDdeState server;
int appClass = 0;
char jobName[100] = "";
char receiveBuffer[LINK_BUFFER_BYTES];
char sendBuffer[LINK_BUFFER_BYTES];

void IpcCreateStringHandles(IpcDdeState *state)
{
    state->service = DdeCreateStringHandleA(state->instance, LINK_SERVICE, CP_WINANSI);
    for (int i = 0; i < 2; ++i)
        state->topics[i] = DdeCreateStringHandleA(state->instance, LINK_TOPICS[i], CP_WINANSI);
    for (int i = 0; i < 4; ++i)
        state->items[i] = DdeCreateStringHandleA(state->instance, LINK_ITEMS[i], CP_WINANSI);
}

// Each handle is nulled once freed, so a second call does nothing. The list names every member by
// hand (1 service + 2 topics + 4 items = 7), so a new topic or item must be added here as well as
// in the creating loops.
void IpcFreeStringHandles(IpcDdeState *state)
{
    HSZ *all[] = {&state->service, &state->topics[0], &state->topics[1], &state->items[0],
                  &state->items[1], &state->items[2], &state->items[3]};
    for (HSZ *handle : all) {
        if (*handle)
            DdeFreeStringHandle(state->instance, *handle);
        *handle = nullptr;
    }
}

// The text of a string handle; empty when it has none.
void name_of(HSZ handle, char *out, DWORD size)
{
    out[0] = '\0';
    if (handle)
        DdeQueryStringA(server.instance, handle, out, size, CP_WINANSI);
}

// The item of a transaction on a served topic, or ITEM_NONE after reporting the wrong name.
LinkItem IpcCheckTopicItem(HSZ topic, HSZ item)
{
    char topicName[64], itemName[64];
    name_of(topic, topicName, sizeof topicName);
    name_of(item, itemName, sizeof itemName);
    const char *error = nullptr;
    if (!LinkCheckTopicItem(topicName, itemName, &error)) {
        IpcReportError(error);
        return ITEM_NONE;
    }
    return LinkItemOf(itemName);
}

HDDEDATA text_data(const char *text, HSZ item, UINT format)
{
    // The length counts the terminator: "ab" goes out as 3 bytes. DDEML copies the text into the
    // data handle, so the static buffers may be rewritten afterwards.
    return DdeCreateDataHandle(server.instance, reinterpret_cast<LPBYTE>(const_cast<char *>(text)),
                               static_cast<DWORD>(std::strlen(text) + 1), 0, item, format, 0);
}

// Names are checked before the busy flag, so a poke with a wrong name is refused at once even
// while another is being handled. A poke that passes is acknowledged whatever its verdict; an
// error is only reported on this side.
HDDEDATA take_poke(HSZ topic, HSZ item, HDDEDATA data)
{
    LinkItem which = IpcCheckTopicItem(topic, item);
    if (which == ITEM_NONE)
        return nullptr;
    if (ddeBusy)
        return CBR_BLOCK;
    DWORD size = DdeGetData(data, nullptr, 0, 0);
    // This first pass has the size but no text, so a poke refused here never reaches
    // receiveBuffer. The second pass judges the copied text.
    PokeVerdict verdict = ClassifyPoke(which, nullptr, size);
    if (!verdict.error) {
        DdeGetData(data, reinterpret_cast<LPBYTE>(receiveBuffer), size, 0);
        // The terminator goes one past the data: a 5-byte poke puts it at index 5. An accepted
        // size must therefore be below LINK_BUFFER_BYTES.
        receiveBuffer[size] = '\0';
        verdict = ClassifyPoke(which, receiveBuffer, size);
    }
    if (verdict.error)
        IpcReportError(verdict.error);
    if (verdict.beep) {
        Beep(400, 200);
        Beep(1000, 200);
    }
    if (verdict.notify) {
        // Set before the send, because the handler may pump messages and let another poke in while
        // this call is still on the stack.
        ddeBusy = 1;
        if (mainWindow)
            SendMessageA(mainWindow, IPC_NOTIFY_MESSAGE, static_cast<WPARAM>(verdict.notify), 0);
        else
            IpcEnableCallback();
    }
    return reinterpret_cast<HDDEDATA>(DDE_FACK);
}

HDDEDATA CALLBACK IpcServerCallback(UINT type, UINT format, HCONV conversation, HSZ first, HSZ second,
                                    HDDEDATA data, ULONG_PTR, ULONG_PTR)
{
    switch (type) {
    case XTYP_CONNECT:
    case XTYP_CONNECT_CONFIRM: {
        char topicName[64];
        name_of(first, topicName, sizeof topicName);
        // For a connect, the first handle is the topic and the second the service. The topic is
        // compared as text, the service by handle.
        bool served = LinkTopicIndex(topicName) >= 0 && DdeCmpStringHandles(second, server.service) == 0;
        return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(served));
    }
    case XTYP_DISCONNECT: {
        CONVINFO info = {};
        info.cb = sizeof info;
        if (!DdeQueryConvInfo(conversation, QID_SYNC, &info))
            IpcDdeErrorText(server.instance);
        return reinterpret_cast<HDDEDATA>(1);
    }
    case XTYP_ADVSTOP:
        return reinterpret_cast<HDDEDATA>(1);
    case XTYP_ADVSTART:
        return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(IpcCheckTopicItem(first, second) != ITEM_NONE));
    case XTYP_ADVREQ:
        // Any served topic and item gets the current sendBuffer; the item only labels the data
        // handle.
        if (IpcCheckTopicItem(first, second) == ITEM_NONE)
            return nullptr;
        return text_data(sendBuffer, second, format);
    case XTYP_REQUEST:
        // Only the job name can be requested. Another valid item is turned down without a report,
        // while a wrong name has already been reported by the check.
        if (IpcCheckTopicItem(first, second) != ITEM_JOBNAME)
            return nullptr;
        return text_data(jobName, second, format);
    case XTYP_POKE:
        return take_poke(first, second, data);
    case XTYP_ERROR:
        IpcDdeErrorText(server.instance);
        return nullptr;
    default:
        return nullptr;
    }
}

// The order matters: unregistering and freeing the strings both need a live instance, so
// DdeUninitialize comes last. With no instance only the reset remains, which lets IpcServerStart
// call this unconditionally.
void IpcServerStop()
{
    if (server.instance) {
        DdeNameService(server.instance, nullptr, nullptr, DNS_UNREGISTER);
        IpcFreeStringHandles(&server);
        DdeUninitialize(server.instance);
    }
    server = IpcDdeState();
}

int IpcServerStart()
{
    IpcServerStop();
    // The instance must be 0 on entry for DDEML to create a new one, which the stop above ensures.
    // APPCMD_FILTERINITS holds back connect requests until the service name is registered, so no
    // client is judged against string handles that do not exist yet.
    UINT result = DdeInitializeA(&server.instance, IpcServerCallback,
                                 APPCMD_FILTERINITS | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS, 0);
    if (result != DMLERR_NO_ERROR) {
        if (result == DMLERR_DLL_USAGE)
            IpcReportError("DdeInitialize failed with 'DMLERR_DLL_USAGE'");
        else if (result == DMLERR_INVALIDPARAMETER)
            IpcReportError("DdeInitialize failed with 'DMLERR_INVALIDPARAMETER'");
        else if (result == DMLERR_SYS_ERROR)
            IpcReportError("DdeInitialize failed with 'DMLERR_SYS_ERROR'");
        server = IpcDdeState();
        return 0;
    }
    IpcCreateStringHandles(&server);
    if (DdeNameService(server.instance, server.service, nullptr, DNS_REGISTER))
        return 1;
    // Read the error first: it is kept per instance, and the clean-up below ends that instance.
    IpcDdeErrorText(server.instance);
    IpcFreeStringHandles(&server);
    DdeUninitialize(server.instance);
    server = IpcDdeState();
    return 0;
}

}  // namespace

// Without a billboard, or with its flag bit clear, the message is dropped silently. The box is
// modal, so a caller inside the DDE callback waits until it is dismissed.
void IpcReportError(const char *text)
{
    if (billboard && (billboard[BB_FLAGS] & BB_FLAG_SHOW_LINK_ERRORS))
        MessageBoxA(mainWindow, text, "Voltrax4", MB_OK | MB_ICONINFORMATION);
}

void IpcDdeErrorText(DWORD instance)
{
    IpcReportError(LinkDdeErrorText(DdeGetLastError(instance)));
}

// Points at the static buffer itself. The text holds until the next poke is taken, so copy what is
// needed before calling IpcEnableCallback.
const char *IpcReceived() { return receiveBuffer; }

// Returns 1 only when the server is running. A 0 covers refused arguments and a failed start, but
// also a class that runs no server here, so it is not always an error.
int IpcInit(int cls, const char *name)
{
    if (const char *error = LinkInitError(cls, name)) {
        IpcReportError(error);
        return 0;
    }
    appClass = cls;
    std::strcpy(jobName, name);
    server = IpcDdeState();
    std::memset(receiveBuffer, 0, sizeof receiveBuffer);
    std::memset(sendBuffer, 0, sizeof sendBuffer);
    if (appClass != LINK_SERVER_CLASS)
        return 0;  // the other classes are the siblings' own
    IpcInstallHost();
    return IpcServerStart();
}

void IpcShutdown()
{
    IpcServerStop();
    // A poke still marked as being handled would otherwise block the first poke after a restart.
    ddeBusy = 0;
}

void IpcEnableCallback()
{
    // The flag is cleared before DDEML is enabled: a held poke is delivered again and would be
    // blocked once more if take_poke still found the flag set.
    ddeBusy = 0;
    if (server.instance)
        DdeEnableCallback(server.instance, nullptr, EC_ENABLEALL);
}

// Hands the record in the send buffer to every sibling with an advise loop on the probe item.
static int post_record(SendStatus status, const char *error)
{
    if (status == SEND_REFUSED)
        IpcReportError(error);
    // A status that is neither ready nor refused ends here without a message, as does a ready
    // record when no server is running.
    if (status != SEND_READY || !server.instance)
        return 0;
    // DDEML answers the post by calling back with XTYP_ADVREQ, which reads sendBuffer. Only loops
    // on the first topic are served, and 1 means the post was accepted, not that a sibling has
    // read it.
    return DdePostAdvise(server.instance, server.topics[0], server.items[ITEM_PROBE]) ? 1 : 0;
}

// The formatter runs before the error text is read: as two arguments of one call their order
// would be the compiler's.
int SendOrvaEvent(uint32_t code, uint32_t target, uint32_t number, const char *text, int kind)
{
    const char *error = nullptr;
    SendStatus status = FormatOrvaEvent(sendBuffer, code, target, kind, number, text, &error);
    return post_record(status, error);
}

// Shares sendBuffer with SendOrvaEvent, so each new record overwrites the one before.
int SendIpcEvent(uint32_t target, uint32_t longValue, int16_t shortValue, const char *text)
{
    const char *error = nullptr;
    SendStatus status = FormatIpcEvent(sendBuffer, target, longValue, shortValue, text, &error);
    return post_record(status, error);
}
