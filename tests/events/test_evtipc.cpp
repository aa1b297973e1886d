// The event-data channel: the bytes of a record, the transport's framing, long texts, the
// batch file, and what an operating point of a mixed circuit sends.
#include "tests/frontend/cptest.h"
#include "tests/events/digmodels.h"
#include "tests/events/evtpost.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/vtmem.h"
#include "events/evtipc.h"
#include "events/evtkernel.h"

namespace {

class Channel : public FrontEnd {
protected:
    void SetUp() override
    {
        FrontEnd::SetUp();
        digmodels::register_types(&ft_sim->numDevices);
        EVTipc_reset();
    }
    void TearDown() override
    {
        EVTipc_configure(0, 0, nullptr);
        EVTipc_reset();
        FrontEnd::TearDown();
    }
    // What a flush of the records sent by `send` prints with the transport on.
    template <typename Send> std::string flushed(Send &&send)
    {
        EVTipc_configure(1, 1, nullptr);
        testing::internal::CaptureStdout();
        send();
        IPCflush();
        return testing::internal::GetCapturedStdout();
    }
};

std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += char(b);
    return s;
}

// The record of a node of type d at strength 0.
std::string record(int number, double step, int state)
{
    std::string s = std::to_string(number) + " ";
    auto put = [&s](const void *p) { s.append((const char *)p, 4); };
    float f = float(step), plot = state == 1 ? 1.0f : state == 2 ? 0.5f : 0.0f;
    int32_t count = 8, value[2] = {state, 0};
    put(&f);
    put(&plot);
    put(&count);
    put(&value[0]);
    put(&value[1]);
    return s + "01U"[state] + "s";
}

// Node 0 of type d at state 1, strength 0, step 0.
TEST_F(Channel, RecordOfADigitalValue)
{
    DigitalValue value = {1, 0};
    std::string out = flushed([&] { EXPECT_EQ(EVTsend_ipc_value(0, 0.0, &value, 0), 0); });
    EXPECT_EQ(out, "SEND_LINE: /" +
                       bytes({0x30, 0x20, 0, 0, 0, 0, 0, 0, 0x80, 0x3f, 8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                              0x31, 0x73, 0x0a}) +
                       "/\n");
}

TEST_F(Channel, LongTextGoesAsRecordsOf79)
{
    std::string text(85, 'x');
    for (size_t i = 0; i < text.size(); i++)
        text[i] = char('a' + i % 26);
    std::string out = flushed([&] { EXPECT_EQ(IPCsend_text(text.c_str()), 0); });
    EXPECT_EQ(out, "SEND_LINE: /" + text.substr(0, 79) + "\n" + text.substr(79) + "\n/\n");
    // 79 characters still make one record
    out = flushed([&] { IPCsend_text(text.substr(0, 79).c_str()); });
    EXPECT_EQ(out, "SEND_LINE: /" + text.substr(0, 79) + "\n/\n");
}

TEST_F(Channel, RecordTooLargeIsDropped)
{
    std::string text(900, 'v');
    std::string out = flushed([&] { EXPECT_EQ(IPCsend_event_record(3, 0.0, 0.0, text.c_str(), nullptr, 0), 4); });
    EXPECT_EQ(out, "ERROR - Size of event-driven data too large for IPC channel\nSEND_LINE: //\n");
}

// Without the transport records go to the batch file; the closing records of an analysis also
// go out at once.
TEST_F(Channel, BatchFileTakesTheRecords)
{
    FILE *batch = std::tmpfile();
    EVTipc_configure(1, 0, batch);
    testing::internal::CaptureStdout();
    IPCsend_text(">EVTDATA");
    IPCsend_text(">ENDANAL");
    EXPECT_EQ(IPCflush(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SEND_LINE: />ENDANAL\n/\n");
    std::rewind(batch);
    char line[64] = "";
    std::string text;
    while (std::fgets(line, sizeof line, batch))
        text += line;
    EXPECT_EQ(text, ">EVTDATA\n>ENDANAL\n");
    std::fclose(batch);
}

// The operating point of a mixed circuit sends the dictionary and the settled values once; a
// node named with ':' is left out; switched off, nothing goes.
TEST_F(Channel, OperatingPointSendsDictionaryAndValues)
{
    const char *deck = "mixed\nv1 in 0 dc 1\nr1 n1 0 1k\nab in a adc\na1 a b:x inv\nad b:x n1 dac\n"
                       ".model inv dinv\n.model dac dacb\n.model adc adcb\n.end\n";
    load(deck);
    testing::internal::CaptureStdout();
    run({"op"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EVTipc_configure(1, 1, nullptr);
    testing::internal::CaptureStdout();
    run({"op", "op"});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "SEND_LINE: />EVTDICT\n0 a d\n>ENDDICT\n/\nSEND_LINE: />EVTDATA\n" + record(0, 0.0, 1) +
                       "\n>ENDDATA\n/\n");
}

// A sweep sends the first point whole, then at each later point that changed an event output the
// nodes whose values differ from their stored ones, with the sweep value.
TEST_F(Channel, SweepSendsChangedNodes)
{
    load("sweep\nv1 in 0 dc 0\nr1 n1 0 1k\nab in a adc\na1 a b inv\nad b n1 dac\n"
         ".model inv dinv\n.model dac dacb\n.model adc adcb\n.end\n");
    EVTipc_configure(1, 1, nullptr);
    testing::internal::CaptureStdout();
    run({"dc v1 0 1 0.5"});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "SEND_LINE: />EVTDICT\n0 a d\n1 b d\n>ENDDICT\n/\nSEND_LINE: />EVTDATA\n" + record(0, 0.0, 0) +
                       "\n" + record(1, 0.0, 1) + "\n>ENDDATA\n/\nSEND_LINE: />EVTDATA\n" + record(0, 1.0, 1) + "\n" +
                       record(1, 1.0, 0) + "\n>ENDDATA\n/\n");
}

// A transient point sends every record each node gained since the last commitment, with its time.
TEST_F(Channel, TransientSendsTheRecordsSinceTheCommitment)
{
    load("q\nv1 x 0 dc 1\nr1 x 0 1k\na0 b a inv\na1 a b inv\n.model inv dinv\n.end\n");
    run({"op"});
    SimCircuit *ckt = ft_curckt->ckt;
    ASSERT_EQ(evt_begin_transient(ckt, 0.0), OK);
    EVTsave_point(ckt, 0, 0.0);
    EVTipc_configure(1, 1, nullptr);
    testing::internal::CaptureStdout();
    EVTsend_ipc_data(ckt, 0, 0.0);  // the dictionary and the first values
    testing::internal::GetCapturedStdout();

    evt_post(ckt, 0, 1, 0.5e-9, 1e-9);
    EVTcommit_time(ckt, 0.5e-9);
    g_mif_info.evalPoint = 1e-9;
    EVTdequeue_due(ckt, 1e-9);
    ASSERT_EQ(EVTevent_pass(ckt), OK);
    testing::internal::CaptureStdout();
    EVTsend_ipc_data(ckt, 3, 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SEND_LINE: />EVTDATA\n" + record(1, 1e-9, 1) + "\n>ENDDATA\n/\n");
    g_mif_info.analysisKind = 0;
}

}  // namespace
