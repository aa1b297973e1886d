// The dispatcher of the sibling records and the remote command queue. Requests from a program
// that has not announced itself are dropped; a queued text is freed only after it has run, and
// a text queued while the queue runs is taken by the running loop.
#include "shell/siblingdispatch.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/chanlogic.h"
#include "base/sharedheap.h"
#include "base/vtmem.h"
#include "frontend/cpcommands.h"
#include "frontend/cpcsh.h"
#include "output/vecdefs.h"
#include "shell/billboard.h"
#include "shell/idlestep.h"
#include "shell/siblingcmds.h"
#include "shell/siblingsvc.h"

// Acts on records poked by the sibling programs and runs the command texts they carry. IpcDispatch
// passes a probe to on_probe, which parses it and picks a handler by its code; command texts go
// through RemoteCmdRun to RunScriptText, which feeds them line by line to the command loop. The
// announcement flags in sibling decide which requests are served, so a sibling has to send its
// name record first. Without a siblingHost, IpcDispatch returns before touching any state.
SiblingHost *siblingHost = nullptr;
SiblingState sibling;

namespace {

// toRun counts the texts handed to RemoteCmdRun and not yet finished, including the one being run,
// which has already left texts. With one running and two waiting, toRun is 3 and texts holds 2.
struct RemoteCmdQueue {
    std::vector<char *> texts;
    int running = 0;
    int toRun = 0;
};
RemoteCmdQueue queue;
char parseBuffer[LINK_BUFFER_BYTES];
char ipcParseBuffer[LINK_BUFFER_BYTES];
constexpr size_t SCRIPT_LINE_BYTES = 256;

// The message goes both to the target that setquery calls "net" and to the local error stream, so
// both users see why a view request failed.
void send_error(const char *text)
{
    SendOrvaEvent(TAG_KERR, TAG_VXAD, 0, text, RECORD_TEXT);
    StreamPrintf(ErrorStream, "%s\n", text);
}

// The sender's view of the billboard, from a long/short/text record or a coded number record;
// a coded text record carries no address to check.
void on_kipc(SiblingHost &host, bool hasAddress, uint32_t address)
{
    if (billboard)
        put_le32(billboard + BB_KIPC_WORD, 1);
    if (hasAddress && address != host.BillboardAddress())
        IpcMessageBox("Interprocess communications", "pointer error");
    // The quit command is read from the billboard itself, not from the record that caused the
    // look.
    if (billboard && billboard[BB_COMMAND] == BB_COMMAND_QUIT)
        host.CloseMain();
}

void on_view_request(SiblingHost &host, const char *name)
{
    if (sibling.remoteCommandBusy)
        host.Box("I'm Busy");
    sibling.remoteViewName = name;
    StreamPrintf(ErrorStream, "Remote view: %s\n", name);
    // The alias is resolved first because a plain name may stand for an "@" parameter. Testing
    // this before the plot lookup gives the specific AC message instead of the "not a current plot
    // vector" one.
    const char *value = ft_valiasvalue(name);
    if (value && value[0] == '@' && host.LiveViewIsAc()) {
        send_error("Error: AC data not available for instance parameters");
        return;
    }
    if (plot_cur && vec_find_in_plot(name, plot_cur)) {
        host.ShowRemoteVector(name);
        return;
    }
    char text[LINK_BUFFER_BYTES];
    std::snprintf(text, sizeof text, "Error: %s not a current plot vector", name);
    send_error(text);
}

void on_probe(SiblingHost &host)
{
    OrvaEventRecord r;
    ParseBeep beep = BEEP_NONE;
    const char *received = host.Received();
    if (!ParseOrvaEvent(received, parseBuffer, &r, &beep)) {
        if (beep != BEEP_NONE)
            host.Beep(beep);
        // a long/short/text record is only ever the billboard's address
        IpcEventRecord ipc;
        // The second parse gets its own beep variable, which is ignored: the failed first parse
        // has already sounded its beep, and one record should not sound two.
        ParseBeep quiet = BEEP_NONE;
        if (ParseIpcEvent(received, ipcParseBuffer, &ipc, &quiet))
            on_kipc(host, true, ipc.longValue);
        return;
    }
    bool text = r.kind == FIELD_TEXT;
    if (r.code == TAG_KIPC) {
        on_kipc(host, !text, r.number);
    } else if (r.code == TAG_KPLS) {
        if (!sibling.viewerAnnounced)
            return;
        if (sibling.remoteCommandBusy)
            host.Box("I'm busy");
        // Only a number record holding 0 asks for the list. The names are just packed here;
        // SendPackedVectorList sends them later, from the idle step.
        if (!text && r.number == 0)
            PackedVectorNames();
    } else if (r.code == TAG_KCMD) {
        if ((sibling.viewerAnnounced || sibling.schematicAnnounced) && text) {
            // Set before the run so that requests arriving while the script works find it busy;
            // RemoteCmdRun clears it once the queue is drained.
            sibling.remoteCommandBusy = 1;
            StreamPrintf(ErrorStream, "Remote command: %s\n", r.text);
            RemoteCmdRun(r.text);
        }
    } else if (r.code == TAG_KVPL) {
        if (sibling.schematicAnnounced && text)
            on_view_request(host, r.text);
    } else if (r.code == TAG_KNET) {
        // The announcement must match the host's name for the schematic program exactly, case
        // included. From then on its view requests and commands are served.
        if (text && std::strcmp(r.text, host.SchematicName()) == 0) {
            sibling.schematicAnnounced = 1;
            host.DeleteRemoteTiles();
        }
    } else if (r.code == TAG_KSCP) {
        if (text && std::strcmp(r.text, host.ViewerName()) == 0)
            sibling.viewerAnnounced = 1;
    }
}

}  // namespace

void IpcMessageBox(const char *first, const char *second)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s\r\n%s", first, second);
    if (siblingHost)
        siblingHost->Box(text);
}

int IpcDispatch(unsigned kind, long)
{
    if (!siblingHost)
        return 0;
    SiblingHost &host = *siblingHost;
    insideIpcDispatch = 1;
    if (kind == 1)
        on_probe(host);
    // Kinds 2 and 3 need nothing here except the callback enabled again; without that the next
    // poke could not come in.
    if (kind >= 1 && kind <= 3) {
        host.EnableCallback();
    } else {
        host.ReportError("Unknown IPC message.");
        // the link must not go dead on a record nobody knows
        host.EnableCallback();
    }
    insideIpcDispatch = 0;
    return 0;
}

void RemoteCmdPush(const char *text)
{
    // The queue keeps its own copy, so the caller's text need not outlive the call. A null becomes
    // an empty text, which keeps the number of entries in step with toRun.
    queue.texts.push_back(dup_string(text ? text : ""));
}

char *RemoteCmdPop()
{
    if (queue.texts.empty())
        return nullptr;
    char *text = queue.texts.front();
    queue.texts.erase(queue.texts.begin());
    return text;
}

int RemoteCmdQueued()
{
    return static_cast<int>(queue.texts.size());
}

// A command may bring in another record and so re-enter this function. The inner call only raises
// toRun and queues its text, then returns; the outer loop sees toRun still above zero and runs
// that text next. Scripts therefore run one after another in order of arrival, never nested
// through this path.
void RemoteCmdRun(const char *text)
{
    queue.toRun++;
    RemoteCmdPush(text);
    if (queue.running)
        return;
    while (queue.toRun > 0) {
        queue.running = 1;
        char *next = RemoteCmdPop();
        RunScriptText(next);
        vtmem_free(&next);
        queue.toRun--;
        queue.running = 0;
    }
    sibling.remoteCommandBusy = 0;
}

void RunScriptText(const char *text)
{
    if (!text)
        return;
    // A depth rather than a flag, so an inner script that ends does not lift the ban on starting
    // programs from the outer one.
    sibling.remoteScriptDepth++;
    idle.remoteScriptState = 1;
    const char *cursor = text;
    for (;;) {
        const char *end = std::strchr(cursor, '\r');
        size_t length = end ? size_t(end - cursor) : std::strlen(cursor);
        // The buffer needs one byte for the ending zero: 255 characters run, 256 are refused. A
        // refused line is skipped and the script goes on with the next.
        if (length >= SCRIPT_LINE_BYTES) {
            StreamPrintf(ErrorStream, "Error: script line longer than %d characters not run.\n",
                         int(SCRIPT_LINE_BYTES - 1));
        } else {
            char line[SCRIPT_LINE_BYTES];
            std::memcpy(line, cursor, length);
            line[length] = '\0';
            cp_evloop(line);
        }
        // The errorstop check stands first so that it is also made after the last line, which has
        // no carriage return.
        if (TakeErrorStopHit() || !end)
            break;
        cursor = end + 1;
    }
    idle.remoteScriptState = 0;
    SetErrorStopArmed(0);
    // The reset also sends an open setquery collection through QuerySend, so the reply leaves only
    // after the script's last line has added its output.
    cp_resetcontrol();
    sibling.remoteScriptDepth--;
    if (siblingHost)
        siblingHost->MarkRemoteDirty();
}

int RemoteProgramRefused()
{
    if (!sibling.remoteScriptDepth)
        return 0;
    StreamPrintf(ErrorStream, "Error: starting programs is not allowed from a remote command.\n");
    return 1;
}
