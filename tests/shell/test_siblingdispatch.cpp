// The sibling dispatcher and the commands for the sibling programs over a fake link: who may
// send what, the remote command queue, the replies a sibling gets, and the sendplot record
// as the viewer reads it from the shared object.
#include "shell/siblingdispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../frontend/cptest.h"
#include "base/chanlogic.h"
#include "base/sharedheap.h"
#include "base/vtmem.h"
#include "shell/billboard.h"
#include "base/sharedconsole.h"
#include "shell/siblingcmds.h"
#include "shell/siblingsvc.h"

namespace {

// The records handed to the link, oldest first. SetUp empties it, and tests clear it between steps
// to look at one reply alone.
std::vector<std::string> sent;
int record_send(const char *record)
{
    sent.push_back(record);
    return 1;
}
// A link that fails: 0 is the answer for a record that was not sent, where record_send returns 1.
int refuse_send(const char *) { return 0; }

// Plays the program around the dispatcher: it hands out the received text and counts or stores
// what the dispatcher asks of it. Received returns a pointer into the string, so that pointer
// holds until received is next assigned.
class FakeHost : public SiblingHost {
public:
    std::string received;
    std::vector<std::string> boxes, errors;
    int enabled = 0, closed = 0, dirty = 0;
    uint32_t board = 0;
    std::vector<std::string> queueOnDirty;  // texts queued from inside the running queue
    bool nestedReturned = false;

    const char *Received() override { return received.c_str(); }
    void EnableCallback() override { enabled++; }
    void ReportError(const char *text) override { errors.push_back(text); }
    void Box(const char *text) override { boxes.push_back(text); }
    void CloseMain() override { closed++; }
    uint32_t BillboardAddress() override { return board; }
    // Takes the text off the list before running it. The nested run leads back here for its own
    // text, and an entry still in the list would be queued again without end.
    void MarkRemoteDirty() override
    {
        dirty++;
        if (!queueOnDirty.empty()) {
            std::string text = queueOnDirty.front();
            queueOnDirty.erase(queueOnDirty.begin());
            RemoteCmdRun(text.c_str());
            // Reached when the nested RemoteCmdRun has come back, which shows that the call did
            // not block or wait for the outer script.
            nestedReturned = true;
        }
    }
};

const char *const TRANSIENT =
    "rc step\nv1 1 0 pulse(0 1 0 1u 1u 10u 20u)\nr1 1 2 1k\nc1 2 0 1n\n.tran 1u 10u\n.end\n";

// Points the dispatcher's globals at the fake host, the recording hook and a zeroed billboard. A
// fresh SiblingState means that no sibling is announced, so a test must first poke TAG_KSCP or
// TAG_KNET with the right name before its requests count.
class Sibling : public FrontEnd {
protected:
    FakeHost host;
    unsigned char board[BILLBOARD_BYTES] = {};
    void SetUp() override
    {
        FrontEnd::SetUp();
        SiblingInstallCommands();
        sent.clear();
        SetLinkSendHook(record_send);
        siblingHost = &host;
        sibling = SiblingState();
        billboard = board;
        windowRouting = 1;
    }
    // The globals point into this fixture, so they are cleared before it goes away, in reverse
    // order to SetUp: the base class is torn down last.
    void TearDown() override
    {
        windowRouting = 0;
        billboard = nullptr;
        siblingHost = nullptr;
        sibling = SiblingState();
        SetLinkSendHook(nullptr);
        FrontEnd::TearDown();
    }
    // Pokes a probe record with the code and text, as the DDE server hands it on.
    void poke(uint32_t code, const char *text)
    {
        host.received = "___PROBE," + std::to_string(code) + ",TEXT:" + text + ",";
        IpcDispatch(1, 0);
    }
    // The same record with a number field in place of the text. Some requests react to one form
    // and not to the other, so the tests need both.
    void poke_number(uint32_t code, uint32_t number)
    {
        host.received = "___PROBE," + std::to_string(code) + ",long:" + std::to_string(number) + ",";
        IpcDispatch(1, 0);
    }
    // What went to the Errors window (routing is on); the window starts empty again.
    std::string errors_text()
    {
        std::string text = take(window);
        ConsoleSetWindows(window, window);
        return text;
    }
};

}  // namespace

// An announcement needs the right name under the right tag. Until then commands and view requests
// send nothing and are not even echoed, though all six records still enable the callback.
TEST_F(Sibling, RequestsBeforeAnnouncementAreDropped)
{
    poke(TAG_KCMD, "setquery scope");
    poke(TAG_KVPL, "nosuch");
    poke(TAG_KNET, "someone");  // another program's name announces nothing
    poke(TAG_KVPL, "nosuch");
    poke(TAG_KSCP, "Wavoramix");  // names compare with case
    poke(TAG_KCMD, "setquery scope");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(errors_text().find("Remote command"), std::string::npos);
    EXPECT_EQ(host.enabled, 6);  // every record lets the next poke in

    poke(TAG_KSCP, "wavoramix");
    poke(TAG_KCMD, "setquery scope");
    // The script printed nothing after setquery, so the reply carries the filler text "No
    // message". The viewer's records begin with ___PROBX.
    EXPECT_EQ(sent, (std::vector<std::string>{"___PROBX,1498566987,TEXT:No message\r,"}));
    std::string printed = errors_text();
    EXPECT_NE(printed.find("Remote command: setquery scope\n"), std::string::npos);
    EXPECT_NE(printed.find("Query message transmitted\r"), std::string::npos);
    // Both flags must be back at 0 after the script, or later output would still go to the sibling
    // and later requests would be turned away as busy.
    EXPECT_EQ(sibling.remoteCommandBusy, 0);
    EXPECT_EQ(streamRoute.queryRedirect, 0);
}

// Output after setquery is collected and sent as one reply when the script ends. With errorstop,
// the first error goes out at once under its own code and the remaining lines are not run.
TEST_F(Sibling, RemoteScriptRepliesAsTheSiblingSeesThem)
{
    poke(TAG_KSCP, "wavoramix");
    poke(TAG_KCMD, "setquery scope\recho hello");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind("___PROBX,1498566987,TEXT:hello", 0), 0u) << sent[0];

    // errorstop forwards the first error line without its line end, and ends the script there
    sent.clear();
    poke(TAG_KCMD, "errorstop scope\rsetplot zzz\rsetquery scope\recho after");
    // Comparing the whole list also proves that neither the setquery nor the echo after the
    // failing line produced a record.
    EXPECT_EQ(sent, (std::vector<std::string>{"___PROBX,1381123403,TEXT:Error: no such plot named zzz,"}));
    EXPECT_EQ(streamRoute.errorStopArmed, 0);

    // to the schematic program the marker is 'E'
    sent.clear();
    // Two failing lines but one record: the script ends at zzz, so yyy is never tried.
    poke(TAG_KCMD, "errorstop net\rsetplot zzz\rsetplot yyy");
    EXPECT_EQ(sent, (std::vector<std::string>{"___PROBE,1381123403,TEXT:Error: no such plot named zzz,"}));
}

// The outcome printed to the user follows the return value of the send hook, which is 0 here.
TEST_F(Sibling, FailedQuerySendSaysSo)
{
    SetLinkSendHook(refuse_send);
    poke(TAG_KSCP, "wavoramix");
    poke(TAG_KCMD, "setquery scope");
    std::string printed = errors_text();
    EXPECT_EQ(printed.find("Query message transmitted"), std::string::npos);
    EXPECT_NE(printed.find("Query message not transmitted\r"), std::string::npos);
}

TEST_F(Sibling, ViewRequestsOfTheSchematicProgram)
{
    poke(TAG_KNET, "schemlor");
    poke(TAG_KVPL, "nosuch");
    // A view request has no script to reply through, so its failure goes back as an error record,
    // and the same text is printed locally with a line end.
    EXPECT_EQ(sent, (std::vector<std::string>{"___PROBE,1381123403,TEXT:Error: nosuch not a current plot vector,"}));
    std::string printed = errors_text();
    EXPECT_NE(printed.find("Remote view: nosuch\n"), std::string::npos);
    EXPECT_NE(printed.find("Error: nosuch not a current plot vector\n"), std::string::npos);
    EXPECT_STREQ(sibling.remoteViewName, "nosuch");
    // the schematic program may send commands too
    sent.clear();
    poke(TAG_KCMD, "setquery net");
    EXPECT_EQ(sent, (std::vector<std::string>{"___PROBE,1498566987,TEXT:No message\r,"}));
}

// While the first script runs, the host queues a second. That nested call must return at once, and
// the outer loop then runs the second text after the first reply has gone out, so the replies do
// not mix.
TEST_F(Sibling, QueueTakesTextsQueuedWhileItRuns)
{
    poke(TAG_KSCP, "wavoramix");
    host.queueOnDirty = {"setquery scope\recho second"};
    poke(TAG_KCMD, "setquery scope\recho first");
    EXPECT_TRUE(host.nestedReturned);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].rfind("___PROBX,1498566987,TEXT:first", 0), 0u) << sent[0];
    EXPECT_EQ(sent[1].rfind("___PROBX,1498566987,TEXT:second", 0), 0u) << sent[1];
    // Marked once for each of the two texts.
    EXPECT_EQ(host.dirty, 2);
    EXPECT_EQ(RemoteCmdQueued(), 0);
    EXPECT_EQ(sibling.remoteCommandBusy, 0);
}

TEST_F(Sibling, QueueIsFirstInFirstOut)
{
    RemoteCmdPush("one");
    RemoteCmdPush("two");
    // A popped text belongs to the caller, who frees it with vtmem_free. An empty queue gives a
    // null pointer.
    char *a = RemoteCmdPop();
    char *b = RemoteCmdPop();
    EXPECT_STREQ(a, "one");
    EXPECT_STREQ(b, "two");
    EXPECT_EQ(RemoteCmdPop(), nullptr);
    vtmem_free(&a);
    vtmem_free(&b);
}

// Whatever the kind, the callback must be enabled again, or the next poke would not get in. The
// unknown kind 7 is reported as well, and the dispatch flag is back at 0 at the end.
TEST_F(Sibling, UnknownKindsKeepTheLinkAlive)
{
    IpcDispatch(7, 0);
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Unknown IPC message."}));
    EXPECT_EQ(host.enabled, 1);
    IpcDispatch(2, 0);
    IpcDispatch(3, 0);
    EXPECT_EQ(host.enabled, 3);
    EXPECT_EQ(insideIpcDispatch, 0);
}

// The sibling sends the billboard address it uses, and it is compared with the host's own. 0x1000
// is 4096, so the first record agrees and the second, with 4100, brings up the box and closes the
// main window.
TEST_F(Sibling, BillboardAddressRecord)
{
    host.board = 0x1000;
    host.received = "___PROBE,long:4096,shor:0,TEXT:hi,";
    IpcDispatch(1, 0);
    EXPECT_EQ(get_le32(board + BB_KIPC_WORD), 1u);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(host.closed, 0);

    // Zeroed so that the 1 found below must come from the second record. The word is set even when
    // the address is wrong.
    put_le32(board + BB_KIPC_WORD, 0);
    board[BB_COMMAND] = 'q';
    poke_number(TAG_KIPC, 4100);
    EXPECT_EQ(get_le32(board + BB_KIPC_WORD), 1u);
    EXPECT_EQ(host.boxes, (std::vector<std::string>{"Interprocess communications\r\npointer error"}));
    EXPECT_EQ(host.closed, 1);
    // a coded text record has no address to compare
    board[BB_COMMAND] = 0;
    poke(TAG_KIPC, "hello");
    // Still the one box from the mismatch before.
    EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(Sibling, RemoteScriptsMayNotStartPrograms)
{
    poke(TAG_KSCP, "wavoramix");
    std::error_code ec;
    // A directory left by an earlier run would make the exists check below fail for the wrong
    // reason. The error_code form does not throw when there is nothing to remove.
    std::filesystem::remove("remote-shell-ran", ec);
    poke(TAG_KCMD, "shell mkdir remote-shell-ran");
    std::string printed = errors_text();
    EXPECT_NE(printed.find("Error: starting programs is not allowed from a remote command.\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("remote-shell-ran"));
    std::filesystem::remove("remote-shell-ran", ec);
    // outside a remote script the refusal is off
    EXPECT_EQ(RemoteProgramRefused(), 0);
}

// The middle line has 305 characters, over the limit of 255. It is skipped with a message rather
// than cut, and the script goes on: the reply still holds the output of the line after it.
TEST_F(Sibling, LongScriptLinesAreRefused)
{
    poke(TAG_KSCP, "wavoramix");
    std::string line = "echo " + std::string(300, 'x');
    poke(TAG_KCMD, ("setquery scope\r" + line + "\recho short").c_str());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].find("xxxxxxxxxx"), std::string::npos);
    EXPECT_NE(sent[0].find("short"), std::string::npos);
    EXPECT_NE(errors_text().find("Error: script line longer than 255 characters not run.\n"), std::string::npos);
}

TEST_F(Sibling, VectorListIsPackedSortedAndUnique)
{
    load(TRANSIENT);
    // Gives v(2) the alias out, and the copy out2 the alias out2x, so two vectors must show up
    // under their aliases and not their own names.
    run({"run", "alias out v(2)", "let out2 = v(2)", "alias out2x out2"});
    // (out2 and V(2) both map to an alias: the list has each alias once)
    poke(TAG_KPLS, "0");  // viewer not announced: nothing
    poke(TAG_KSCP, "wavoramix");
    poke(TAG_KPLS, "0");  // a text record never prepares the list
    // Nothing has been prepared yet, so there is nothing to send and the result is 0.
    EXPECT_EQ(SendPackedVectorList(), 0);
    poke_number(TAG_KPLS, 0);
    const unsigned char *block = PackedVectorBlock();
    ASSERT_NE(block, nullptr);
    std::vector<std::string> names;
    // Each name is a length byte followed by that many characters with no terminator, and a zero
    // length ends the block. "time" thus takes 5 bytes: 4, t, i, m, e.
    for (const unsigned char *p = block; *p; p += 1 + *p)
        names.push_back(std::string(reinterpret_cast<const char *>(p + 1), *p));
    // the scale first, then the rest sorted by byte, each under the alias whose value it is
    std::vector<std::string> expected = {"time", "V(1)", "out", "out2x", "v1#branch"};
    // Byte order puts the capital V(1) before the lower-case names, and out before out2x because
    // it is the beginning of it.
    EXPECT_EQ(names, expected);
    // Sending uses up the prepared list, so a second call without a new request returns 0.
    EXPECT_EQ(SendPackedVectorList(), 1);
    EXPECT_EQ(SendPackedVectorList(), 0);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().rfind("___PROBX,1397510219,TEXT:", 0), 0u);
}

// ---- sendplot ----

namespace {

// What the viewer would get out of a record. The record pointer leads into the shared object and
// is null when no plot was found; names and points are copies, so they outlast a reuse of the
// record.
struct PlotRecord {
    const unsigned char *record;
    std::string xName, yName, xLabel, yLabel;
    std::vector<float> x, y;
};

// Goes through the 32 bits because the bytes in the shared object are little-endian and need not
// be aligned for a float.
float float_at(const unsigned char *p)
{
    uint32_t bits = get_le32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::string text_at(uint32_t address)
{
    const unsigned char *p = SharedPointer(address);
    // A marker text keeps an address that leads nowhere apart from an empty name.
    return p ? reinterpret_cast<const char *>(p) : "<none>";
}

// The record whose address the last KPLT record carried, as the viewer reads it.
PlotRecord last_plot()
{
    PlotRecord r = {};
    const std::string prefix = "___PROBX,1414287435,long:";
    if (sent.empty() || sent.back().rfind(prefix, 0) != 0)
        return r;
    // stoul stops at the comma that ends the record, so the rest after the prefix can be passed
    // whole.
    uint32_t address = static_cast<uint32_t>(std::stoul(sent.back().substr(prefix.size())));
    r.record = SharedPointer(address);
    if (!r.record)
        return r;
    r.xName = text_at(get_le32(r.record + SP_X_NAME));
    r.yName = text_at(get_le32(r.record + SP_Y_NAME));
    r.xLabel = text_at(get_le32(r.record + SP_X_LABEL));
    r.yLabel = text_at(get_le32(r.record + SP_Y_LABEL));
    const unsigned char *points = SharedPointer(get_le32(r.record + SP_POINTS));
    // Points lie as pairs of 4-byte floats, x before y: point 2 has its x at byte 16 and its y at
    // byte 20.
    for (uint32_t i = 0; points && i < get_le32(r.record + SP_COUNT); ++i) {
        r.x.push_back(float_at(points + 8 * i));
        r.y.push_back(float_at(points + 8 * i + 4));
    }
    return r;
}

}  // namespace

// Follows the records through their life: the first send makes one, the second makes another and
// links it behind the first because that is still in use, and the third reuses the first after its
// release.
TEST_F(Sibling, SendPlotRecordInTheSharedObject)
{
    load(TRANSIENT);
    run({"run", "unalias out", "sendplot v(2)"});
    PlotRecord r = last_plot();
    ASSERT_NE(r.record, nullptr);
    // The block header lies directly before the data, and its SH_DATA field must lead back to the
    // record.
    const unsigned char *header = r.record - SHARED_HEADER_BYTES;
    EXPECT_EQ(header[SH_MARK], SHARED_MARK);
    EXPECT_EQ(header[SH_IN_USE], 1);
    EXPECT_EQ(get_le32(header + SH_DATA), SharedAddress(r.record));
    EXPECT_EQ(static_cast<int32_t>(get_le32(r.record + SP_MARKER)), -1234);
    EXPECT_EQ(get_le32(r.record + SP_IN_USE), 1u);
    EXPECT_EQ(get_le32(r.record + SP_NEXT), 0u);
    EXPECT_EQ(r.yName, "v(2)");
    EXPECT_EQ(r.xName, "time");
    EXPECT_EQ(r.yLabel, "v(2)");
    EXPECT_EQ(r.xLabel, "time");
    ASSERT_GE(r.x.size(), 11u);
    EXPECT_EQ(r.x.front(), 0.0f);
    EXPECT_FLOAT_EQ(r.x.back(), 1e-5f);
    for (size_t i = 1; i < r.x.size(); ++i)
        EXPECT_GT(r.x[i], r.x[i - 1]);
    // an RC of 1 us charging towards 1 V: well up by the end, never above 1
    EXPECT_GT(r.y.back(), 0.9f);
    EXPECT_LE(r.y.back(), 1.0f);
    // Shared allocation is on just for the send; left on, later ordinary allocations would go to
    // the shared object as well.
    EXPECT_EQ(vtmem_shared_mode, 0);

    // the viewer has not released the record: the next send takes a second one
    run({"sendplot out , v(2) t = time"});
    PlotRecord second = last_plot();
    ASSERT_NE(second.record, nullptr);
    EXPECT_NE(second.record, r.record);
    EXPECT_EQ(get_le32(r.record + SP_NEXT), SharedAddress(second.record));
    // This line gives a label ahead of each vector, out for v(2) and t for time, so the labels
    // differ from the vectors' names. Every word is used up, hence SP_WORDS 0.
    EXPECT_EQ(second.yLabel, "out");
    EXPECT_EQ(second.xLabel, "t");
    EXPECT_EQ(get_le32(second.record + SP_WORDS), 0u);

    // once released, the first record is taken again
    put_le32(const_cast<unsigned char *>(r.record) + SP_IN_USE, 0);
    run({"sendplot v(1) scale 0 2"});
    PlotRecord third = last_plot();
    EXPECT_EQ(third.record, r.record);
    EXPECT_EQ(third.yName, "v(1)");
    EXPECT_EQ(third.xName, "time");
    // "scale" named no vector: the scale is x and the words from "scale" on are left
    EXPECT_NE(get_le32(third.record + SP_WORDS), 0u);
}

TEST_F(Sibling, SendPlotErrorsSendNothingAndRestoreTheSwitch)
{
    load(TRANSIENT);
    run({"run"});
    struct Case {
        const char *line;
        const char *message;
    };
    const Case cases[] = {
        {"sendplot nosuch", "Error: no such vector as nosuch.\n"},
        {"sendplot out = nosuch", "Error: no such vector as nosuch.\n"},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so that a record from an earlier line cannot hide or fake a
        // result.
        sent.clear();
        cp_evloop(c.line);
        EXPECT_EQ(vtmem_shared_mode, 0) << c.line;
        EXPECT_TRUE(sent.empty()) << c.line;
        EXPECT_NE(errors_text().find(c.message), std::string::npos) << c.line;
    }
    // a caller that had the switch on gets it back on
    WordList *words = make_list({"nosuch"});
    // The list is made before the switch goes on and freed after it is off again, so both happen
    // in the same allocation mode.
    vtmem_shared_mode = 1;
    com_sendplot(words);
    EXPECT_EQ(vtmem_shared_mode, 1);
    vtmem_shared_mode = 0;
    cp_wlfree(words);
    // vector(3) has three points and the time scale has more, so the pair cannot be plotted.
    run({"let short = vector(3)", "sendplot short"});
    EXPECT_NE(errors_text().find("Error: x and y length mismatch\nxlength = "), std::string::npos);
    EXPECT_TRUE(sent.empty());
}

// Points are single real pairs, so complex data must be reduced: x takes the real part and y the
// magnitude. With RC at 1 ms, 100 Hz gives 2 pi f RC = 0.628 and a magnitude of about 0.847.
TEST_F(Sibling, SendPlotOfComplexVectors)
{
    load("rc ac\nv1 1 0 dc 0 ac 1\nr1 1 2 1k\nc1 2 0 1u\n.ac lin 3 100 300\n.end\n");
    run({"run", "sendplot v(2)"});
    PlotRecord r = last_plot();
    ASSERT_EQ(r.y.size(), 3u);
    const double f[] = {100, 200, 300};
    for (int i = 0; i < 3; ++i) {
        double wrc = 2 * M_PI * f[i] * 1e3 * 1e-6;
        EXPECT_NEAR(r.x[size_t(i)], f[i], 1e-3);                               // real part of frequency
        EXPECT_NEAR(r.y[size_t(i)], 1 / std::sqrt(1 + wrc * wrc), 1e-6);  // magnitude
    }
}

// The words are matched with case. The foreground byte is zeroed before each case, so a 0
// afterwards means that no request was written.
TEST_F(Sibling, SwitchSetqueryAndErrorstopWords)
{
    struct Case {
        const char *word;
        unsigned char request;
    };
    const Case cases[] = {{"scope", 4}, {"net", 5}, {"edit", 2}, {"Scope", 0}, {"shell", 0}};
    for (const Case &c : cases) {
        board[BB_FOREGROUND] = 0;
        WordList *words = make_list({c.word});
        com_switch(words);
        cp_wlfree(words);
        EXPECT_EQ(board[BB_FOREGROUND], c.request) << c.word;
    }
    // Not one of the known targets, so neither command arms anything, and QuerySend then has no
    // one to send to.
    WordList *other = make_list({"viewer"});
    com_setquery(other);
    EXPECT_EQ(streamRoute.queryRedirect, 0);
    com_errorstop(other);
    EXPECT_EQ(streamRoute.errorStopArmed, 0);
    cp_wlfree(other);
    QuerySend();
    EXPECT_TRUE(sent.empty());
}

// Both siblings are announced first, as requests from unknown ones are dropped before the busy
// check could show. The two texts differ in one capital, so the list also proves which request
// raised which box.
TEST_F(Sibling, BusyBoxesWhileARemoteCommandRuns)
{
    poke(TAG_KSCP, "wavoramix");
    poke(TAG_KNET, "schemlor");
    sibling.remoteCommandBusy = 1;
    poke_number(TAG_KPLS, 0);
    poke(TAG_KVPL, "nosuch");
    EXPECT_EQ(host.boxes, (std::vector<std::string>{"I'm busy", "I'm Busy"}));
    sibling.remoteCommandBusy = 0;
}
