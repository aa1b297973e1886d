// What the simulator does with each record a sibling program pokes: the dispatcher of message
// 1224, the queue of remote command texts, and the script runner they go through. The program
// side (DDE, boxes, live view) comes in through SiblingHost, so the logic runs under tests.
#pragma once
#include <cstdint>

#include "shell/siblingrecord.h"

class SiblingHost {
public:
    virtual ~SiblingHost() = default;
    virtual const char *Received() = 0;   // the last poked record, zero-ended
    virtual void EnableCallback() = 0;    // the next poke may come
    virtual void ReportError(const char *text) = 0;  // shown only when the billboard asks
    virtual void Box(const char *text) = 0;          // an error box without caption
    virtual void Beep(ParseBeep) {}
    virtual void CloseMain() {}
    virtual uint32_t BillboardAddress() { return 0; }  // this program's view of the billboard
    virtual bool LiveViewIsAc() { return false; }       // the live view's analysis is AC
    virtual void ShowRemoteVector(const char *) {}      // a tile shared with the schematic program
    virtual void DeleteRemoteTiles() {}
    virtual void MarkRemoteDirty() {}
    virtual const char *SchematicName() { return "schemlor"; }
    virtual const char *ViewerName() { return "wavoramix"; }
};

// The host of the running shell; none drops every record.
extern SiblingHost *siblingHost;

struct SiblingState {
    int32_t viewerAnnounced = 0;
    int32_t schematicAnnounced = 0;
    int32_t remoteCommandBusy = 0;  // a remote command and what queued behind it runs
    int32_t remoteScriptDepth = 0;  // remote script texts running now
    const char *remoteViewName = nullptr;
};
extern SiblingState sibling;

// kind is the wParam of message 1224: 1 probe, 2 ECO, 3 command record. Always 0.
int IpcDispatch(unsigned kind, long extra);
// "%s\r\n%s" in an error box of 256 characters at most.
void IpcMessageBox(const char *first, const char *second);

void RemoteCmdPush(const char *text);
// The oldest text, now the caller's (free it with vtmem_free after running it); none when empty.
char *RemoteCmdPop();
// Queues the text and, unless the queue is being run already, runs it empty.
void RemoteCmdRun(const char *text);
int RemoteCmdQueued();

// A remote script: lines end at a carriage return; each goes through the command loop, and an
// errorstop hit ends the script after its line. Lines over 255 characters are refused.
void RunScriptText(const char *text);

// Nonzero (after saying so on the error stream) while a remote script runs: such a script may not
// start operating-system programs. The shells' ShellRunCommand asks this first.
int RemoteProgramRefused();
