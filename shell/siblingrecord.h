// The text records of the sibling link: every message between the simulator and its sibling
// programs is one ASCII record, a coded record (number or text) or a long/short/text record.
// Formatting and parsing work on plain buffers; the link (shell/win32) sends and receives them.
#pragma once
#include <cstddef>
#include <cstdint>

// A 4-character tag as the 32-bit word of its bytes, first character in the low byte; on the
// wire it is that word's unsigned decimal.
constexpr uint32_t LinkTag(const char (&tag)[5])
{
    return uint32_t(uint8_t(tag[0])) | uint32_t(uint8_t(tag[1])) << 8 |
           uint32_t(uint8_t(tag[2])) << 16 | uint32_t(uint8_t(tag[3])) << 24;
}

// message codes
constexpr uint32_t TAG_KIPC = LinkTag("KIPC");
constexpr uint32_t TAG_KPLT = LinkTag("KPLT");
constexpr uint32_t TAG_KPLS = LinkTag("KPLS");
constexpr uint32_t TAG_KCMD = LinkTag("KCMD");
constexpr uint32_t TAG_KNET = LinkTag("KNET");
constexpr uint32_t TAG_KSCP = LinkTag("KSCP");
constexpr uint32_t TAG_KVPL = LinkTag("KVPL");
constexpr uint32_t TAG_KQRY = LinkTag("KQRY");
constexpr uint32_t TAG_KERR = LinkTag("KERR");
// channel tags of the programs
constexpr uint32_t TAG_VXAA = LinkTag("VXAA");  // simulator
constexpr uint32_t TAG_VXAB = LinkTag("VXAB");  // text editor
constexpr uint32_t TAG_VXAC = LinkTag("VXAC");  // waveform viewer
constexpr uint32_t TAG_VXAD = LinkTag("VXAD");  // schematic editor
constexpr uint32_t TAG_ORVA = LinkTag("ORVA");  // design shell
// field names of a record
constexpr uint32_t FIELD_LONG = LinkTag("long");
constexpr uint32_t FIELD_TEXT = LinkTag("TEXT");
constexpr uint32_t FIELD_SHORT = LinkTag("shor");

constexpr size_t LINK_BUFFER_BYTES = 4097;  // send, receive and parse buffers
constexpr size_t LINK_RECORD_MAX = 4096;    // characters of a record
constexpr size_t ORVA_TEXT_MAX = 4070;      // characters of a coded record's text

enum RecordKind { RECORD_NUMBER = 1, RECORD_TEXT = 2 };

enum SendStatus {
    SEND_READY = 0,      // the record is in the buffer, to be handed to the link
    SEND_NO_CLIENT = 1,  // to the simulator itself: only a client side could, nothing to send
    SEND_REFUSED = 2,    // an error text says why; nothing to send
};

// Formats a coded record into out (LINK_BUFFER_BYTES): "%s,%lu,%s:%lu," for a number and
// "%s,%lu,%s:%s," for a text. On SEND_REFUSED *error names the reason.
SendStatus FormatOrvaEvent(char *out, uint32_t code, uint32_t target, int kind, uint32_t number,
                           const char *text, const char **error);
// Formats a long/short/text record: "%s,%s:%lu,%s:%u,%s:%s,".
SendStatus FormatIpcEvent(char *out, uint32_t target, uint32_t longValue, int16_t shortValue,
                          const char *text, const char **error);

// What a parser heard besides its result: the beeps a nearly right marker earns.
enum ParseBeep { BEEP_NONE = 0, BEEP_CODED = 1, BEEP_IPC = 2 };

struct OrvaEventRecord {
    uint32_t code = 0;
    uint32_t kind = 0;       // FIELD_LONG or FIELD_TEXT
    uint32_t number = 0;     // for FIELD_LONG
    const char *text = nullptr;  // for FIELD_TEXT, inside the parse buffer
};

struct IpcEventRecord {
    uint32_t longValue = 0;
    int16_t shortValue = 0;
    const char *text = nullptr;  // inside the parse buffer
};

// Both parsers copy the received record (at most LINK_RECORD_MAX characters) into their own
// parse buffer (LINK_BUFFER_BYTES) and cut it there; 1 when the record has that form.
int ParseOrvaEvent(const char *received, char *parse, OrvaEventRecord *out, ParseBeep *beep);
int ParseIpcEvent(const char *received, char *parse, IpcEventRecord *out, ParseBeep *beep);
