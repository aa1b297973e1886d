// Text output channel: writes to files and windows, error marking, errorstop and setquery,
// and the pause and interrupt behaviour of every writer.
#include "base/chanlogic.h"
#include "base/shellsvc.h"
#include "base/chanconsole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/cpdefs.h"
#include "base/vtmem.h"
#include "frontend/cpcsh.h"
#include "output/vecdefs.h"

// Flushing and rewinding returns the whole file from its start, whatever was read before. The loop
// reads up to end of file, after which C allows writing to go on without another seek, so a test
// can write, check, and write more to the same stream.
static std::string read_back(FILE *f)
{
    std::fflush(f);
    std::rewind(f);
    std::string text;
    // An int keeps EOF apart from every byte value.
    int c;
    while ((c = std::fgetc(f)) != EOF)
        text.push_back(static_cast<char>(c));
    return text;
}

TEST(ConsoleStream, WritesAndInterrupt)
{
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // The count is that of the formatted text: 2 + 1 + 5 + 1 + 9 characters and the line end make
    // 19.
    EXPECT_EQ(StreamPrintf(f, "%d %s %.3e\n", 42, "volts", 1.5e-12), 19);
    EXPECT_EQ(StreamPuts("ab", f), 0);
    EXPECT_EQ(StreamPutc('c', f), 'c');
    // The writers look at the request after writing, so the "!" reaches the file although the call
    // returns -1. The request stays set until it is cleared here.
    stopRequest = 1;
    EXPECT_EQ(StreamPrintf(f, "!"), -1);  // still written, but reported as interrupted
    stopRequest = 0;
    EXPECT_EQ(read_back(f), "42 volts 1.500e-12\nabc!");
    std::fclose(f);
}

TEST(ConsoleStream, AnalysisTypeByPrefix)
{
    struct Case { const char *name; int code; };
    // The trailing number plays no part. Code 0 is shared by op, pz and a null name, so it does
    // not identify an analysis.
    const Case cases[] = {{"ac1", 1}, {"dc2", 2}, {"tran1", 4}, {"op1", 0}, {"noise3", 8},
                          {"disto1", 7}, {"sens1", 9}, {"pz1", 0}, {nullptr, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(AnalysisTypeOfName(c.name), c.code) << (c.name ? c.name : "null");
}

namespace {

// Program streams, the console's two windows and a plain file, all temporary files; every
// channel word back to its start state afterwards.
class Channel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The streams are process-wide, so they are saved before being replaced and put back in
        // TearDown for the tests that follow.
        savedError = ErrorStream;
        savedOutput = OutputStream;
        errorFile = std::tmpfile();
        outputFile = std::tmpfile();
        errorWindow = std::tmpfile();
        outputWindow = std::tmpfile();
        plainFile = std::tmpfile();
        ASSERT_TRUE(errorFile && outputFile && errorWindow && outputWindow && plainFile);
        ErrorStream = errorFile;
        OutputStream = outputFile;
        ConsoleSetWindows(outputWindow, errorWindow);
        waits = 0;
    }
    void TearDown() override
    {
        // All globals are moved off the temporary files before these are closed below, so that no
        // stream or window is left pointing at a closed file.
        ErrorStream = savedError;
        OutputStream = savedOutput;
        ConsoleSetWindows(nullptr, nullptr);
        windowRouting = 0;
        streamRoute = StreamRouteState{};
        insideIpcDispatch = 0;
        stopRequest = 0;
        pauseState = 0;
        StreamWaitHook = nullptr;
        cp_wlfree(queryCollection);
        // The list belongs to this channel state; clearing the pointer keeps the next test from
        // reading or freeing it again.
        queryCollection = nullptr;
        for (FILE *f : {errorFile, outputFile, errorWindow, outputWindow, plainFile})
            std::fclose(f);
    }

    FILE *savedError = nullptr;
    FILE *savedOutput = nullptr;
    FILE *errorFile = nullptr;
    FILE *outputFile = nullptr;
    FILE *errorWindow = nullptr;
    FILE *outputWindow = nullptr;
    FILE *plainFile = nullptr;

public:
    // The wait hook is a plain function without access to the fixture object, so what it shares
    // with the tests is static and public. Static values outlive a test, so each test that
    // installs the hook sets those it depends on.
    static int waits;
    static int releaseAfter;
    static bool interrupt;  // end the pause by an interrupt instead of a resume
    static FILE *watched;
    static std::string seenWhileWaiting;
};

int Channel::waits = 0;
int Channel::releaseAfter = 0;
bool Channel::interrupt = false;
FILE *Channel::watched = nullptr;
std::string Channel::seenWhileWaiting;

// Stands in for the idle step that Resume or Abort reaches through the time slice.
void release_pause()
{
    // Only the first wait takes the snapshot, which shows what had been written when the writer
    // began to wait.
    if (++Channel::waits == 1 && Channel::watched)
        Channel::seenWhileWaiting = read_back(Channel::watched);
    if (Channel::waits < Channel::releaseAfter)
        return;
    // Either flag ends the wait. The interrupt leaves pauseState at 1, so the writer must also
    // watch stopRequest.
    if (Channel::interrupt)
        stopRequest = 1;
    else
        pauseState = 0;
}

}  // namespace

TEST_F(Channel, WriterWaitsWhilePausedThenGoesOn)
{
    StreamWaitHook = release_pause;
    // The hook returns early on waits 1 and 2 and clears pauseState on wait 3, which gives the
    // count checked below.
    releaseAfter = 3;
    interrupt = false;
    watched = plainFile;
    seenWhileWaiting.clear();
    pauseState = 1;
    EXPECT_EQ(StreamPrintf(plainFile, "row %d\n", 1), 6);
    EXPECT_EQ(waits, 3);                  // held for three time slices
    EXPECT_EQ(seenWhileWaiting, "row 1\n");  // the text was out before the wait
    EXPECT_EQ(pauseState, 0);

    waits = 0;
    EXPECT_EQ(StreamPuts("x", plainFile), 0);
    EXPECT_EQ(waits, 1);  // not paused: one time slice per write
    // The watched pointer is static and the file is closed in TearDown, so it must not stay
    // behind.
    watched = nullptr;
}

TEST_F(Channel, InterruptEndsTheWaitWithMinusOne)
{
    StreamWaitHook = release_pause;
    releaseAfter = 2;
    interrupt = true;
    watched = nullptr;
    struct Write {
        const char *name;
        int (*write)(FILE *);
    };
    // The lambdas capture nothing, so they convert to plain function pointers, and one loop can
    // run the three writers.
    const Write writes[] = {
        {"StreamPrintf", [](FILE *f) { return StreamPrintf(f, "%s", "p"); }},
        {"StreamPuts", [](FILE *f) { return StreamPuts("s", f); }},
        {"StreamPutc", [](FILE *f) { return StreamPutc('c', f); }},
    };
    for (const Write &w : writes) {
        waits = 0;
        // The previous writer ended with the hook setting this request. Left set, it would end the
        // next wait before two slices had passed.
        stopRequest = 0;
        pauseState = 1;
        EXPECT_EQ(w.write(plainFile), -1) << w.name;
        EXPECT_EQ(waits, 2) << w.name;
    }
    // All three characters are in the file although each call returned -1: that result reports the
    // interrupt, not a lost write.
    EXPECT_EQ(read_back(plainFile), "psc");

    // while a sibling message is handled there is no time slice and no wait
    waits = 0;
    // stopRequest and pauseState are both still 1 from the last round. The plain count of 1
    // returned below shows that during dispatch the interrupt is not reported either.
    insideIpcDispatch = 1;
    EXPECT_EQ(StreamPrintf(plainFile, "q"), 1);
    EXPECT_EQ(waits, 0);
}

TEST_F(Channel, BeforeRoutingStreamsAreFilesAndErrorsAlsoShow)
{
    // The text goes to both the error file and the error window, but the result counts it once: 7
    // + 8 + 1 = 16.
    EXPECT_EQ(StreamPrintf(ErrorStream, "Error: %s\n", "bad card"), 16);
    StreamPrintf(ErrorStream, "%s", "Error: only in the file\n");  // the format decides
    StreamPrintf(ErrorStream, "plain\n");
    EXPECT_EQ(StreamPrintf(OutputStream, "listing %d\n", 1), 10);
    EXPECT_EQ(read_back(errorFile), "Error: bad card\nError: only in the file\nplain\n");
    EXPECT_EQ(read_back(errorWindow), "Error: bad card\n");
    EXPECT_EQ(read_back(outputFile), "listing 1\n");
    EXPECT_EQ(read_back(outputWindow), "");
}

TEST_F(Channel, AnOpenErrorLineCarriesOnToTheWindow)
{
    // The colon is in the format and the expanded text has no line end, so the following writes
    // are shown even though their format is just "%s".
    StreamPrintf(ErrorStream, "Warning: %s", "node ");  // ':' and no line end: opens a line
    StreamPrintf(ErrorStream, "%s", "n3");
    StreamPrintf(ErrorStream, "%s", " floats\n");          // closes it
    StreamPrintf(ErrorStream, "%s", "not shown\n");
    EXPECT_EQ(read_back(errorWindow), "Warning: node n3 floats\n");
    EXPECT_EQ(read_back(errorFile), "Warning: node n3 floats\nnot shown\n");

    // a carriage return closes a line too
    StreamPrintf(ErrorStream, "a: %s", "x\r");
    StreamPrintf(ErrorStream, "%s", "hidden");
    EXPECT_EQ(read_back(errorWindow), "Warning: node n3 floats\na: x\r");
}

TEST_F(Channel, AfterRoutingProgramStreamsGoToWindows)
{
    windowRouting = 1;
    EXPECT_EQ(StreamPrintf(OutputStream, "v(1) = %g\n", 2.5), 11);
    EXPECT_EQ(StreamPuts("text\n", OutputStream), 0);
    // A character sent to a window returns 0, while the same call on a file returns the character,
    // as the plain file shows below.
    EXPECT_EQ(StreamPutc('!', OutputStream), 0);
    EXPECT_EQ(StreamPrintf(ErrorStream, "Note: %d\n", 3), 8);
    EXPECT_EQ(StreamPuts("E", ErrorStream), 0);
    EXPECT_EQ(StreamPrintf(plainFile, "file %d\n", 7), 7);
    EXPECT_EQ(StreamPutc('z', plainFile), 'z');
    EXPECT_EQ(read_back(outputWindow), "v(1) = 2.5\ntext\n!");
    EXPECT_EQ(read_back(errorWindow), "Note: 3\nE");
    EXPECT_EQ(read_back(outputFile), "");
    EXPECT_EQ(read_back(errorFile), "");
    EXPECT_EQ(read_back(plainFile), "file 7\nz");
}

// A statement's redirection makes its file the program stream: the file gets what is written to
// the stream, under the windows' routing too, and the window gets it again once the statement ends.
TEST_F(Channel, ARedirectedStreamIsWrittenAsItsFile)
{
    windowRouting = 1;
    const char *name = "chan_redirect.txt";
    struct Case {
        const char *redirection;
        bool errorsToo;
    };
    for (const Case &c : {Case{">", false}, Case{">&", true}}) {
        SCOPED_TRACE(c.redirection);
        std::string line = std::string("echo ") + c.redirection + " " + name;
        // The call takes the redirection out of the statement and makes the named file the program
        // stream, so the writes below use OutputStream and ErrorStream unchanged.
        WordList *statement = cp_redirectio(cp_wlsplit(line.c_str(), " "));
        ASSERT_NE(statement, nullptr);
        StreamPrintf(OutputStream, "v(1) = %g\n", 2.5);
        StreamPuts("text\n", OutputStream);
        StreamPutc('!', OutputStream);
        StreamPrintf(ErrorStream, "Error: %d\n", 3);
        cp_wlfree(statement);
        // The redirection has to end before the file is opened a second time for reading, and
        // before the next round redirects again.
        cp_restoreio();
        // With ">" the error text still goes to the error window; with ">&" both streams share the
        // file in the order written. The second round expects none of the first round's text, so
        // the file is started afresh.
        std::string expected = c.errorsToo ? "v(1) = 2.5\ntext\n!Error: 3\n" : "v(1) = 2.5\ntext\n!";
        FILE *file = std::fopen(name, "r");  // text mode: the Windows build writes CR LF
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(read_back(file), expected);
        std::fclose(file);
        EXPECT_EQ(read_back(outputWindow), "");
        EXPECT_EQ(read_back(errorWindow), c.errorsToo ? "" : "Error: 3\n");
        // A new file gives the next round an empty error window. The console must be told of it
        // because the old one is closed, and the member is updated so that TearDown closes the
        // right file.
        std::fclose(errorWindow);
        errorWindow = std::tmpfile();
        ConsoleSetWindows(outputWindow, errorWindow);
    }
    StreamPuts("back\n", OutputStream);
    EXPECT_EQ(read_back(outputWindow), "back\n");
    std::remove(name);
}

TEST_F(Channel, QueryRedirectCollectsOutputOnly)
{
    windowRouting = 1;
    SetQueryRedirect(1);
    // Each write becomes one word of the list, already formatted, in the order of the calls. Error
    // text passes by the collection and is shown as usual.
    StreamPrintf(OutputStream, "%d", 1);
    StreamPuts("two", OutputStream);
    StreamPutc('3', OutputStream);
    StreamPrintf(ErrorStream, "Error: e\n");
    SetQueryRedirect(0);
    StreamPrintf(OutputStream, "shown\n");
    std::vector<std::string> collected;
    for (WordList *w = queryCollection; w; w = w->next)
        collected.push_back(w->word);
    EXPECT_EQ(collected, (std::vector<std::string>{"1", "two", "3"}));
    EXPECT_EQ(read_back(errorWindow), "Error: e\n");
    EXPECT_EQ(read_back(outputWindow), "shown\n");
}

TEST_F(Channel, ErrorStopForwardsTheFirstErrorAndKeepsTheHit)
{
    windowRouting = 1;
    SetErrorStopArmed(1);
    // Arming works once: this error sets the hit and disarms. The second error is still shown but
    // changes nothing, and the hit waits until TakeErrorStopHit returns it and clears it.
    StreamPrintf(ErrorStream, "Error: first\n");
    EXPECT_EQ(streamRoute.errorStopArmed, 0);  // the send disarmed it
    EXPECT_EQ(streamRoute.errorStopHit, 1);
    StreamPrintf(ErrorStream, "Error: second\n");
    EXPECT_EQ(streamRoute.errorStopHit, 1);  // still set until taken
    EXPECT_EQ(TakeErrorStopHit(), 1);
    EXPECT_EQ(TakeErrorStopHit(), 0);

    SetErrorStopArmed(1);
    StreamPrintf(ErrorStream, "errorstop: Error %d\n", 1);  // names errorstop: no error
    StreamPuts("Error: put\n", ErrorStream);                // puts never marks
    StreamPrintf(ErrorStream, "%s", "Error: in the text only\n");
    StreamPrintf(OutputStream, "Error: output stream\n");
    // None of the four writes counts as an error, so there is no hit and the stop stays armed for
    // a real one.
    EXPECT_EQ(TakeErrorStopHit(), 0);
    EXPECT_EQ(streamRoute.errorStopArmed, 1);
    SetErrorStopArmed(0);
    // Marking has no effect on display: every text written to the error stream is in the window,
    // whether or not it set the hit.
    EXPECT_EQ(read_back(errorWindow),
              "Error: first\nError: second\nerrorstop: Error 1\nError: put\nError: in the text only\n");
}

TEST_F(Channel, LongTextsAreNeitherCutNorOverrun)
{
    std::string big(10000, 'x');
    windowRouting = 1;
    // The counts show that nothing is cut: 10000 + 1 here, and 7 + 10000 + 1 = 10008 for the error
    // line below.
    EXPECT_EQ(StreamPrintf(OutputStream, "%s|", big.c_str()), 10001);
    EXPECT_EQ(read_back(outputWindow), big + "|");
    // With routing off the long error takes the other path, to the file and to the window, and has
    // to be whole in both.
    windowRouting = 0;
    EXPECT_EQ(StreamPrintf(ErrorStream, "Error: %s\n", big.c_str()), 10008);
    EXPECT_EQ(read_back(errorFile), "Error: " + big + "\n");
    EXPECT_EQ(read_back(errorWindow), "Error: " + big + "\n");
}

TEST_F(Channel, NoStreamIsAFailureNotACrash)
{
    EXPECT_EQ(StreamPrintf(nullptr, "main: Internal Error: jump to zero\n"), -1);
    EXPECT_EQ(StreamPuts("x", nullptr), -1);
    EXPECT_EQ(StreamPutc('x', nullptr), -1);
    // A null text is refused in the same way as a null stream.
    EXPECT_EQ(StreamPuts(nullptr, plainFile), -1);
}

TEST(ChannelText, ConvertLineEnds)
{
    struct Case {
        const char *in;
        const char *out;
    };
    // Only a return followed by a line feed counts as one line end. So "\n\r" gives two, and
    // "\r\r\n" gives one for the lone return and one for the pair.
    const Case cases[] = {{"a\nb", "a\r\nb"}, {"a\rb", "a\r\nb"},   {"a\r\nb", "a\r\nb"},
                          {"\n\r", "\r\n\r\n"}, {"\r\r\n", "\r\n\r\n"}, {"", ""}};
    for (const Case &c : cases) {
        char *copy = ConvertLineEnds(c.in);
        EXPECT_STREQ(copy, c.out);
        // The result is a separate allocation that the caller must release; vtmem_free takes the
        // address of the pointer.
        vtmem_free(&copy);
    }
    EXPECT_EQ(ConvertLineEnds(nullptr), nullptr);
}
