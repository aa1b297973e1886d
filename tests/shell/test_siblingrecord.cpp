// Records of the sibling link: the tags' wire values, both record forms out and back, the text
// limits, the markers by target, and what the parsers refuse.
#include "shell/siblingrecord.h"
#include "shell/siblinglink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pairs a tag with its value as a plain number. The other programs compare these numbers, so a
// changed constant must fail here even if both directions on this side still agree.
struct Wire {
    uint32_t tag;
    uint32_t value;
};
const Wire TAGS[] = {{TAG_KIPC, 1129335115u}, {TAG_KPLT, 1414287435u}, {TAG_KPLS, 1397510219u},
                     {TAG_KCMD, 1145914187u}, {TAG_KNET, 1413828171u}, {TAG_KSCP, 1346589515u},
                     {TAG_KVPL, 1280333387u}, {TAG_KQRY, 1498566987u}, {TAG_KERR, 1381123403u}};

// Formats a coded record and returns it when ready, otherwise the error text, or an empty string
// if none was set. One string comparison therefore covers both outcomes.
std::string orva(uint32_t code, uint32_t target, int kind, uint32_t number, const char *text,
                 SendStatus expected = SEND_READY)
{
    char out[LINK_BUFFER_BYTES] = "untouched";
    const char *error = nullptr;
    EXPECT_EQ(FormatOrvaEvent(out, code, target, kind, number, text, &error), expected);
    return expected == SEND_READY ? std::string(out) : std::string(error ? error : "");
}

}  // namespace

TEST(SiblingRecord, EveryTagRoundTripsInBothCodedForms)
{
    char parse[LINK_BUFFER_BYTES];
    for (const Wire &w : TAGS) {
        EXPECT_EQ(w.tag, w.value);
        // 4294967295 is the largest 32-bit value; it must be written and read back as unsigned,
        // not as -1.
        std::string number = orva(w.tag, TAG_VXAD, RECORD_NUMBER, 4294967295u, nullptr);
        EXPECT_EQ(number, "___PROBE," + std::to_string(w.value) + ",long:4294967295,");
        OrvaEventRecord r;
        ParseBeep beep;
        ASSERT_EQ(ParseOrvaEvent(number.c_str(), parse, &r, &beep), 1);
        EXPECT_EQ(r.code, w.value);
        EXPECT_EQ(r.kind, FIELD_LONG);
        EXPECT_EQ(r.number, 4294967295u);

        std::string text = orva(w.tag, TAG_VXAB, RECORD_TEXT, 0, "setplot tran1");
        EXPECT_EQ(text, "___PROBE," + std::to_string(w.value) + ",TEXT:setplot tran1,");
        ASSERT_EQ(ParseOrvaEvent(text.c_str(), parse, &r, &beep), 1);
        EXPECT_EQ(r.code, w.value);
        EXPECT_EQ(r.kind, FIELD_TEXT);
        EXPECT_STREQ(r.text, "setplot tran1");
        EXPECT_EQ(beep, BEEP_NONE);
    }
}

// The target picks the marker: TAG_VXAC gets ___PROBX and the others tried here get ___PROBE.
// TAG_VXAA has no client and leaves no error text, while an unknown target or data kind is refused
// with one.
TEST(SiblingRecord, MarkerAndRefusalsByTarget)
{
    EXPECT_EQ(orva(TAG_KERR, TAG_VXAD, RECORD_TEXT, 0, "x"), "___PROBE,1381123403,TEXT:x,");
    EXPECT_EQ(orva(TAG_KPLT, TAG_VXAC, RECORD_NUMBER, 7, nullptr), "___PROBX,1414287435,long:7,");
    // after a record to the viewer, the others still get 'E'
    EXPECT_EQ(orva(TAG_KQRY, TAG_VXAB, RECORD_TEXT, 0, "a"), "___PROBE,1498566987,TEXT:a,");
    EXPECT_EQ(orva(TAG_KQRY, TAG_ORVA, RECORD_TEXT, 0, "a"), "___PROBE,1498566987,TEXT:a,");
    EXPECT_EQ(orva(TAG_KQRY, TAG_VXAA, RECORD_TEXT, 0, "a", SEND_NO_CLIENT), "");
    EXPECT_EQ(orva(TAG_KQRY, 0, RECORD_TEXT, 0, "a", SEND_REFUSED), "Target Task is not running");
    EXPECT_EQ(orva(TAG_KQRY, TAG_VXAC, 3, 0, "a", SEND_REFUSED), "Illegal data type for SendOrvaEvent");
}

TEST(SiblingRecord, TextLimitIs4070Characters)
{
    std::string longest(4070, 'a');
    std::string record = orva(TAG_KQRY, TAG_VXAC, RECORD_TEXT, 0, longest.c_str());
    // Marker with its comma 9, code 10, comma 1, "TEXT:" 5, the text and the end comma 1 come to
    // 4096 characters, so 4070 is the longest text that a ten-digit code leaves room for.
    EXPECT_EQ(record.size(), 9 + 10 + 1 + 5 + 4070 + 1u);
    EXPECT_LE(record.size(), LINK_RECORD_MAX);
    std::string over(4071, 'a');
    EXPECT_EQ(orva(TAG_KQRY, TAG_VXAC, RECORD_TEXT, 0, over.c_str(), SEND_REFUSED),
              "String is too long for SendOrvaEvent");
    char out[LINK_BUFFER_BYTES];
    const char *error = nullptr;
    // The heading of this form takes 28 characters here, so 4040 of text make 4069 in all, while
    // 4070 would make 4099 and are refused, although the coded form takes a text of that length.
    EXPECT_EQ(FormatIpcEvent(out, TAG_VXAD, 1, 1, std::string(4040, 'b').c_str(), &error), SEND_READY);
    EXPECT_EQ(FormatIpcEvent(out, TAG_VXAD, 1, 1, std::string(4070, 'b').c_str(), &error), SEND_REFUSED);
    EXPECT_STREQ(error, "String is too long for SendIpcEvent");
}

TEST(SiblingRecord, LongShortTextForm)
{
    char out[LINK_BUFFER_BYTES];
    const char *error = nullptr;
    ASSERT_EQ(FormatIpcEvent(out, TAG_VXAD, 0x30000000u, -1, "hello", &error), SEND_READY);
    // The short value -1 is written as the unsigned 4294967295 and must come back as -1 below.
    EXPECT_STREQ(out, "___PROBE,long:805306368,shor:4294967295,TEXT:hello,");
    char parse[LINK_BUFFER_BYTES];
    IpcEventRecord r;
    ParseBeep beep;
    ASSERT_EQ(ParseIpcEvent(out, parse, &r, &beep), 1);
    EXPECT_EQ(r.longValue, 0x30000000u);
    EXPECT_EQ(r.shortValue, -1);
    EXPECT_STREQ(r.text, "hello");
    // the coded parser does not read this form, nor the other way round
    OrvaEventRecord coded;
    // Each parser turns down the other's form quietly: the marker is right, so there is no beep.
    EXPECT_EQ(ParseOrvaEvent(out, parse, &coded, &beep), 0);
    EXPECT_EQ(ParseIpcEvent("___PROBE,1381123403,TEXT:x,", parse, &r, &beep), 0);
    EXPECT_EQ(beep, BEEP_NONE);
}

// The marker may be in any case, but the field words must match exactly and the end comma must be
// there. A beep is for a wrong marker that starts like the right one; a wrong field or another
// kind of text gives none.
TEST(SiblingRecord, ParsersReadMarkersWithoutCaseAndFieldsWithCase)
{
    struct Case {
        const char *record;
        int coded;
        int ipc;
        ParseBeep beep;  // of the coded parser
    };
    const Case cases[] = {
        {"___probe,1381123403,TEXT:x,", 1, 0, BEEP_NONE},
        {"___PrObE,1381123403,long:12,", 1, 0, BEEP_NONE},
        {"___PROBE,1381123403,text:x,", 0, 0, BEEP_NONE},
        {"___PROBE,1381123403,LONG:1,", 0, 0, BEEP_NONE},
        {"___PROBE,1381123403,TEXT:x", 0, 0, BEEP_NONE},       // no end comma
        {"___PROBE,1381123403,TEXTx,", 0, 0, BEEP_NONE},       // no colon
        {"___PROBE,1381123403", 0, 0, BEEP_NONE},              // no second comma
        {"___PROBX,1381123403,TEXT:x,", 0, 0, BEEP_CODED},     // another's marker
        {"___PROB", 0, 0, BEEP_CODED},
        {"COMMAND,x", 0, 0, BEEP_NONE},
        {"___probe,long:1,shor:2,TEXT:t,", 0, 1, BEEP_NONE},
        {"___PROBE,long:1,SHOR:2,TEXT:t,", 0, 0, BEEP_NONE},
        {"___PROBE,long:1,shor:2,Text:t,", 0, 0, BEEP_NONE},
    };
    char parse[LINK_BUFFER_BYTES];
    for (const Case &c : cases) {
        OrvaEventRecord coded;
        IpcEventRecord ipc;
        // Starts with a value that the coded parser is not expected to give, so a parser that left
        // beep unset would fail the check.
        ParseBeep beep = BEEP_IPC;
        EXPECT_EQ(ParseOrvaEvent(c.record, parse, &coded, &beep), c.coded) << c.record;
        EXPECT_EQ(beep, c.beep) << c.record;
        EXPECT_EQ(ParseIpcEvent(c.record, parse, &ipc, &beep), c.ipc) << c.record;
        // Both parsers beep at the same records, each with its own value.
        EXPECT_EQ(beep, c.beep == BEEP_CODED ? BEEP_IPC : BEEP_NONE) << c.record;
    }
}

// A comma ends the text field and there is no escape for it, so "echo a,b" arrives as "echo a" and
// still counts as a good record.
TEST(SiblingRecord, TextWithCommaArrivesCut)
{
    char parse[LINK_BUFFER_BYTES];
    OrvaEventRecord r;
    ParseBeep beep;
    ASSERT_EQ(ParseOrvaEvent("___PROBE,1145914187,TEXT:echo a,b,", parse, &r, &beep), 1);
    EXPECT_STREQ(r.text, "echo a");
    // a record longer than the buffer is cut at 4096 characters, losing its end comma
    std::string huge = "___PROBE,1145914187,TEXT:" + std::string(5000, 'z') + ",";
    // 25 characters of heading, 5000 of text and the end comma make 5026. After the cut at 4096
    // the last character is a z, and a record without its end comma is refused.
    EXPECT_EQ(ParseOrvaEvent(huge.c_str(), parse, &r, &beep), 0);
}

// The notify number tells the kind of message: 1 for a probe record, 2 for ECO, 3 for COMMAND with
// its comma, 0 for none. The probe marker is matched without case, ECO with case. On the probe
// item a text that is neither marker beeps, but ___PROBX is ignored quietly.
TEST(SiblingLink, PokesAreClassifiedByItemAndMarker)
{
    struct Case {
        LinkItem item;
        const char *data;
        int notify;
        bool beep;
    };
    const Case cases[] = {
        {ITEM_PROBE, "___PROBE,1,TEXT:a,", 1, false}, {ITEM_PROBE, "___probe,x", 1, false},
        {ITEM_PROBE, "___PROBX,1,TEXT:a,", 0, false}, {ITEM_PROBE, "hello", 0, true},
        {ITEM_PROBE, "___PRO", 0, true},              {ITEM_ECO, "ECO stuff", 2, false},
        {ITEM_ECO, "eco", 0, false},                  {ITEM_COMMAND, "COMMAND,run", 3, false},
        {ITEM_COMMAND, "COMMAND run", 0, false},      {ITEM_JOBNAME, "___PROBE,", 0, false},
    };
    for (const Case &c : cases) {
        std::string data = c.data;
        // The size passed counts the terminating zero, which matters at the limit below.
        PokeVerdict v = ClassifyPoke(c.item, data.c_str(), data.size() + 1);
        EXPECT_EQ(v.notify, c.notify) << c.data;
        EXPECT_EQ(v.beep, c.beep) << c.data;
        EXPECT_EQ(v.error, nullptr);
    }
    std::string big(4096, 'a');
    // 4096 characters and the zero are 4097 bytes, one too many. With 4095 characters the size is
    // exactly 4096, and the poke is taken.
    EXPECT_EQ(ClassifyPoke(ITEM_PROBE, big.c_str(), big.size() + 1).error, std::string("Incomming data too long."));
    EXPECT_EQ(ClassifyPoke(ITEM_PROBE, big.c_str(), big.size() + 1).notify, 0);
    big.resize(4095);
    EXPECT_EQ(ClassifyPoke(ITEM_PROBE, ("___PROBE" + big.substr(8)).c_str(), 4096).notify, 1);
}

// Either topic is taken, and item names are compared with case. 0x4011 is the last code tried that
// has a text of its own; the next one gives the general text.
TEST(SiblingLink, NamesChecksAndErrorTexts)
{
    const char *error = nullptr;
    EXPECT_EQ(LinkCheckTopicItem("SIMULATOR_TOPIC", "LAYOUT_PROBE", &error), 1);
    EXPECT_EQ(LinkCheckTopicItem("LAYOUT_TOPIC", "JOBNAME", &error), 1);
    EXPECT_EQ(LinkCheckTopicItem("OTHER_TOPIC", "JOBNAME", &error), 0);
    EXPECT_STREQ(error, "Unexpected topic recieved in server callback.");
    EXPECT_EQ(LinkCheckTopicItem("LAYOUT_TOPIC", "layout_probe", &error), 0);
    EXPECT_STREQ(error, "Item name not supported in server callback.");
    EXPECT_STREQ(LinkDdeErrorText(0), "No DDE error.");
    EXPECT_STREQ(LinkDdeErrorText(0x4001), "DDE Error: The server or client program is busy.");
    EXPECT_STREQ(LinkDdeErrorText(0x4011), "DDE Error: Unfound queue ID.");
    EXPECT_STREQ(LinkDdeErrorText(0x4012), "Unknown DDE Error");
    EXPECT_STREQ(LinkInitError(0, "COMMON_NAME"), "Unknown application class.");
    // A job name of 99 characters is the longest allowed and gives a null pointer, meaning no
    // error; 100 are refused.
    EXPECT_STREQ(LinkInitError(2, std::string(100, 'n').c_str()), "Invalid jobName.");
    EXPECT_EQ(LinkInitError(2, std::string(99, 'n').c_str()), nullptr);
}
