// The event-data channel: a dictionary of the event-driven nodes, then their values as binary
// records, collected in a buffer of lines and flushed to standard output or a batch file.
#include "events/evtipc.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "events/evtkernel.h"
#include "kernel/cktdefs.h"

namespace {

// The limit counts the newline that ends a record as well, so the longest record that fits whole
// is 999 bytes.
constexpr int BUFFER_BYTES = 1000;
constexpr int BUFFER_RECORDS = 200;

// Records lie end to end in the buffer. ends[r] is the offset just past the newline of record r,
// so a record starts where the one before it ends, and used equals the last end. The counters
// records and used go back to 0 together.
struct Channel {
    bool enabled = false;
    bool transport = false;
    FILE *batch = nullptr;
    char buffer[BUFFER_BYTES];
    int ends[BUFFER_RECORDS];
    int records = 0;
    int used = 0;
};
Channel channel;

// An entry stands at the index of its node. Nodes that are not sent keep an entry too, with number
// -1, so a node index can be used here directly.
struct DictEntry {
    bool sent;
    int number;
    std::string name;
    std::string type;
};
bool dictionary_built = false;
std::vector<DictEntry> dictionary;

// Shifting rather than copying memory puts the lowest byte first on any host: 0x01020304 goes out
// as 04 03 02 01.
void put_le32(std::string &out, uint32_t v)
{
    for (int k = 0; k < 4; k++)
        out += char((v >> (8 * k)) & 0xff);
}

void put_float(std::string &out, double value)
{
    // The value is narrowed to single precision, then its bits are taken through memcpy, which
    // avoids reading a float through an integer pointer. 1.0 gives 0x3f800000, sent as 00 00 80
    // 3f.
    float f = float(value);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put_le32(out, bits);
}

// Appends one entry for each node and numbers just the sent ones without gaps. Nodes a, x1:b and c
// get the numbers 0, -1 and 1. It expects an empty dictionary, which EVTipc_reset leaves behind.
void build_dictionary(EvtCktData *evt)
{
    dictionary_built = true;
    int number = 0;
    for (int i = 0; i < evt->node_count; i++) {
        EvtNodeEntry *node = evt->node_by_index[i];
        bool sent = !std::strchr(node->name, ':');
        dictionary.push_back({sent, sent ? number : -1, node->name, g_evt_udn_info[node->type_index]->name});
        if (sent)
            number++;
    }
}

bool any_sent()
{
    for (const DictEntry &e : dictionary)
        if (e.sent)
            return true;
    return false;
}

// Whether the node of this index is in the dictionary and sent.
bool sent(EvtCktData *evt, int i)
{
    // Both bounds are tested because the dictionary is a snapshot, while node_count is read from
    // the circuit at each call.
    return i < int(dictionary.size()) && i < evt->node_count && dictionary[i].sent;
}

void send_value(EvtCktData *evt, int i, double step, void *value)
{
    EVTsend_ipc_value(dictionary[i].number, step, value, evt->node_by_index[i]->type_index);
}

}  // namespace

void EVTipc_configure(int enabled, int transport, FILE *batchFile)
{
    // Records already buffered stay where they are and leave by the route set here at the next
    // flush. The batch file is not closed in this code, so it stays the caller's.
    channel.enabled = enabled != 0;
    channel.transport = transport != 0;
    channel.batch = batchFile;
}

void EVTipc_reset()
{
    channel.records = channel.used = 0;
    dictionary_built = false;
    dictionary.clear();
}

int SEND_LINE(const char *bytes, int count)
{
    // The bytes are written by count, since binary records can hold zero bytes that would end a
    // formatted string early. The flush lets a waiting reader see the line at once.
    std::fputs("SEND_LINE: /", stdout);
    std::fwrite(bytes, 1, size_t(count), stdout);
    std::fputs("/\n", stdout);
    std::fflush(stdout);
    return 0;
}

int IPCprefix_match(const char *keyword, const char *record)
{
    // The first argument is the prefix, so the order matters. A buffered record has no terminating
    // zero, but it ends in a newline, so a keyword without a newline stops comparing before it
    // runs past the record.
    return std::strncmp(keyword, record, std::strlen(keyword)) == 0;
}

int IPCflush()
{
    // With the transport on, the whole buffer goes out as one SEND_LINE with its inner newlines.
    // Otherwise the records are cut apart again by their end offsets and written one by one.
    if (channel.transport) {
        int result = SEND_LINE(channel.buffer, channel.used);
        if (result)
            return result;
    } else {
        int start = 0;
        for (int r = 0; r < channel.records; r++) {
            const char *record = channel.buffer + start;
            size_t length = size_t(channel.ends[r] - start);
            if (channel.batch && std::fwrite(record, 1, length, channel.batch) != length) {
                // errno is saved first because the printing that follows may change it.
                int code = errno;
                StreamPrintf(stderr, "ERROR: IPC: Error writing to batch output file\n");
                StreamPrintf(stderr, "IPC: %s\n", std::strerror(code));
                return 4;
            }
            // what the waiting side needs at once goes to it however the records travel
            if (IPCprefix_match("#ERRCHK", record) || IPCprefix_match(">ENDANAL", record) ||
                IPCprefix_match(">ABORTED", record))
                SEND_LINE(record, int(length));
            start = channel.ends[r];
        }
    }
    channel.records = channel.used = 0;
    return 0;
}

int IPCappend_record(const char *bytes, int count)
{
    // One byte is added for the newline. With 900 bytes used, a record of 99 gives 1000 and
    // flushes first; one of 98 is still appended.
    if (count + 1 + channel.used >= BUFFER_BYTES || channel.records >= BUFFER_RECORDS) {
        int result = IPCflush();
        if (result)
            return result;
    }
    // A count this large has already forced the flush above, so the buffer is empty here. Cutting
    // to 999 bytes leaves the last byte for the newline.
    if (count + 1 > BUFFER_BYTES) {
        StreamPrintf(stderr, "ERROR: IPC: String too long to fit in output buffer (> %d bytes) - truncated\n",
                     BUFFER_BYTES);
        count = BUFFER_BYTES - 1;
    }
    std::memcpy(channel.buffer + channel.used, bytes, size_t(count));
    channel.used += count;
    channel.buffer[channel.used++] = '\n';
    channel.ends[channel.records++] = channel.used;
    return 0;
}

int IPCsend_text(const char *text)
{
    size_t length = std::strlen(text);
    // Text of 80 bytes or more is cut into records of 79: 80 bytes become 79 and 1. An empty text
    // still makes one empty record.
    while (length >= 80) {
        if (int result = IPCappend_record(text, 79))
            return result;
        text += 79;
        length -= 79;
    }
    return IPCappend_record(text, int(length));
}

int IPCsend_event_record(int number, double step, double plotValue, const char *printText, const void *bytes,
                         int byteCount)
{
    size_t textLength = std::strlen(printText);
    // The allowance of 100 covers the number, the blank and 12 bytes of binary fields, at most 24
    // bytes together. A record that passes is therefore below the buffer size and is never
    // truncated.
    if (textLength + size_t(byteCount) + 100 >= size_t(BUFFER_BYTES)) {
        std::printf("ERROR - Size of event-driven data too large for IPC channel\n");
        return 4;
    }
    // The layout is the decimal number, a blank, step and plot value as 4-byte floats, the 4-byte
    // count, the value's bytes, then the print text. The text carries no length and runs to the
    // record's newline.
    std::string record = std::to_string(number) + " ";
    put_float(record, step);
    put_float(record, plotValue);
    put_le32(record, uint32_t(byteCount));
    record.append(static_cast<const char *>(bytes), size_t(byteCount));
    record.append(printText, textLength);
    return IPCappend_record(record.data(), int(record.size()));
}

int EVTsend_ipc_value(int number, double step, void *value, int typeIndex)
{
    // Each hook of the type is optional. Without it the record carries 0.0 as the plot value, an
    // empty text or no bytes.
    UdnInfo *type = g_evt_udn_info[typeIndex];
    double plotValue = 0.0;
    char *text = nullptr;
    void *bytes = nullptr;
    int count = 0;
    if (type->plot_value)
        type->plot_value(value, "", &plotValue);
    if (type->print_value)
        type->print_value(value, "", &text);
    if (type->ipc_value)
        type->ipc_value(value, &bytes, &count);
    return IPCsend_event_record(number, step, plotValue, text ? text : "", bytes, bytes ? count : 0);
}

int IPCsend_evtdict() { return IPCsend_text(">EVTDICT"); }
int IPCsend_evtdata() { return IPCsend_text(">EVTDATA"); }

int IPCsend_enddict()
{
    // The closing line also flushes, so the dictionary reaches the reader as soon as it is
    // complete.
    int result = IPCsend_text(">ENDDICT");
    return result ? result : IPCflush();
}

int IPCsend_enddata()
{
    int result = IPCsend_text(">ENDDATA");
    return result ? result : IPCflush();
}

// Results are not looked at: a failing channel never stops an analysis.
void EVTsend_ipc_data(SimCircuit *ckt, int flag, double step)
{
    // node_hist is tested because it exists only after EVTsetup, and the values below are read
    // from it.
    if (!channel.enabled || !ckt || !ckt->evt || evt_of(ckt)->node_count == 0 || !evt_of(ckt)->node_hist)
        return;
    EvtCktData *evt = evt_of(ckt);
    EvtNodeHistory *h = evt->node_hist;
    // The first call sends the dictionary and then the settled value of every sent node, whatever
    // the flag. Later calls send only differences against that.
    if (!dictionary_built) {
        build_dictionary(evt);
        if (!any_sent())
            return;
        IPCsend_evtdict();
        for (const DictEntry &e : dictionary)
            if (e.sent)
                IPCsend_text((std::to_string(e.number) + " " + e.name + " " + e.type).c_str());
        IPCsend_enddict();
        IPCsend_evtdata();
        for (int i = 0; i < evt->node_count; i++)
            if (sent(evt, i))
                send_value(evt, i, step, h->settled[i].value);
        IPCsend_enddata();
        return;
    }
    // Sends nodes whose settled value differs from their newest record. It must therefore come
    // before EVTsave_point stores the same values, or nothing would differ.
    if (flag == 1) {
        IPCsend_evtdata();
        for (int i = 0; i < evt->node_count; i++) {
            EvtNodeValue *newest = nullptr;
            if (sent(evt, i) && evt_settled_differs(evt, i, &newest))
                send_value(evt, i, step, h->settled[i].value);
        }
        IPCsend_enddata();
    } else if (flag == 3) {
        // Sends what was recorded since the last commitment, each value with its own step.
        // EVTcommit_time empties the touched list, so this has to run before it.
        IPCsend_evtdata();
        for (int k = 0; k < h->touched_count; k++) {
            int i = h->touched_list[k];
            if (!sent(evt, i) || !*h->accepted_pos[i])
                continue;
            // The walk starts after the accepted record, which belongs to the last commitment.
            for (EvtNodeValue *r = (*h->accepted_pos[i])->next; r; r = r->next)
                send_value(evt, i, r->step, r->value);
        }
        IPCsend_enddata();
    }
}
