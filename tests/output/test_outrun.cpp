// The output callbacks driven by a fake analysis: run set-up, saves, points, reuse, files, messages.
#include "outtest.h"

#include <cstring>

#include "kernel/feback.h"
#include "output/outsim.h"
#include "output/rawfile.h"
#include "output/veccmds.h"

namespace {

// A fake analysis calls the output callbacks in the order a real one would: OUTbeginPlot, OUTpData
// for each point, then OUTendPlot. The output code asks back through hooks for the names to save,
// for breakpoints and for a rawfile, and the fakes below answer from these globals, which a test
// sets before it starts a run. Results are read from plot_cur, or from the file when one was
// supplied. Finished and interrupted runs are remembered between calls, so many tests check
// whether the next run refills an earlier plot or makes a new one.
std::vector<std::string> g_saves;
// The point count at which to break; -1 matches no count.
int g_stop_at = -1;
// Null sends the run to a plot in memory.
FILE *g_rawfile = nullptr;
int g_rawbinary = 0;

// Builds a new array and new strings on each call and hands them to the caller, keeping no
// pointer. With no saves it returns 0 and leaves *names untouched, which the output code takes as
// a request to keep everything.
int fake_saves(char ***names)
{
    if (g_saves.empty())
        return 0;
    *names = static_cast<char **>(vtmem_calloc(g_saves.size(), sizeof(char *)));
    for (size_t i = 0; i < g_saves.size(); i++)
        (*names)[i] = dup_string(g_saves[i].c_str());
    return int(g_saves.size());
}

// Zero asks for a stop and 1 lets the run go on.
int fake_bpcheck(Plot *, int count) { return count == g_stop_at ? 0 : 1; }

// Returns 1 when it supplies a stream, and otherwise 0 with the arguments untouched. The stream
// stays with the test, which closes it after the run.
int fake_rawfile(FILE **file, void *, int *binary, const char *, const char *)
{
    if (!g_rawfile)
        return 0;
    *file = g_rawfile;
    *binary = g_rawbinary;
    return 1;
}

} // namespace

class OutRun : public OutputTest {
protected:
    // The globals and hooks outlive a single test, so they are set again each time. With
    // replacePlots at 1, a run may refill the plot of the previous run of the same analysis.
    void SetUp() override
    {
        OutputTest::SetUp();
        g_saves.clear();
        g_stop_at = -1;
        g_rawfile = nullptr;
        g_rawbinary = 0;
        g_output_hooks.getSaves = fake_saves;
        g_output_hooks.bpCheck = fake_bpcheck;
        g_output_hooks.getRawfile = fake_rawfile;
        replacePlots = 1;
        stopRequest = 0;
    }

    // A transient of three points over the data names 1, 2 and v1#branch; an interrupted one
    // never reaches its end.
    void *run_tran(int points = 3, bool ended = true)
    {
        // The order of the names fixes the order of the values in each point below.
        const char *names[] = {"1", "2", "v1#branch"};
        void *run = nullptr;
        EXPECT_EQ(out_callbacks.OUTbeginPlot(nullptr, nullptr, "Transient Analysis", (void *)"time", OUT_REAL, 3,
                                             (void **)names, OUT_REAL, &run),
                  OK);
        for (int p = 0; p < points; p++) {
            // At the last of three points, p = 2, the values are 3, 4 and -0.002 at time 2e-9, the
            // figures that later tests expect.
            double data[3] = {1.0 + p, 2.0 * p, -0.001 * p};
            ParmValue ref = {};
            ref.rValue = 1e-9 * p;
            ParmValue values = {};
            values.v.numValue = 3;
            values.v.vec.rVec = data;
            EXPECT_EQ(out_callbacks.OUTpData(run, &ref, &values), OK);
        }
        if (ended) {
            EXPECT_EQ(out_callbacks.OUTendPlot(run), OK);
        }
        // The descriptor is returned so that a test can go on feeding or ending an interrupted
        // run, or inspect a finished one.
        return run;
    }

    // Compares the stored spelling exactly, case included, so a test also proves how a name was
    // written: the node 1 is found as V(1), not as v(1).
    static DataVector *find(Plot *pl, const char *name)
    {
        for (DataVector *v = pl->vectors; v; v = v->next)
            if (std::strcmp(v->name, name) == 0)
                return v;
        return nullptr;
    }
};

TEST_F(OutRun, TransientWithoutSavesKeepsEverything)
{
    run_tran();
    Plot *pl = plot_cur;
    // The constants plot being current would mean that the run made no plot of its own.
    ASSERT_NE(pl, &constantplot);
    EXPECT_STREQ(pl->typeName, "tran1");
    EXPECT_STREQ(pl->name, "Transient Analysis");
    EXPECT_STREQ(pl->title, "circuit name");
    EXPECT_EQ(pl->hasReference, 1);
    struct Case { const char *name; int type; double last; };
    // Numbered nodes are stored in the V() form and typed as voltages, while a branch keeps its
    // name and is a current.
    const Case cases[] = {{"time", SV_TIME, 2e-9}, {"V(1)", SV_VOLTAGE, 3.0}, {"V(2)", SV_VOLTAGE, 4.0},
                          {"v1#branch", SV_CURRENT, -0.002}};
    for (const Case &c : cases) {
        DataVector *v = find(pl, c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->type, c.type) << c.name;
        EXPECT_TRUE(isreal(v)) << c.name;
        EXPECT_TRUE(v->flags & VF_PERMANENT) << c.name;
        ASSERT_EQ(v->length, 3) << c.name;
        EXPECT_DOUBLE_EQ(v->realData[2], c.last) << c.name;
    }
    EXPECT_EQ(pl->scale, find(pl, "time"));
}

TEST_F(OutRun, SavedNamesSelectAndWarn)
{
    // The saved name is the bare node number, although the vector is stored as V(2). The time
    // vector is kept without being asked for.
    g_saves = {"2", "foo"};
    std::string err = errors_of([this] { run_tran(); });
    EXPECT_EQ(err, "Warning: The node or branch \"foo\" cannot be found for output: ignored\n");
    Plot *pl = plot_cur;
    EXPECT_NE(find(pl, "time"), nullptr);
    EXPECT_NE(find(pl, "V(2)"), nullptr);
    EXPECT_EQ(find(pl, "V(1)"), nullptr);
    EXPECT_EQ(find(pl, "v1#branch"), nullptr);

    // The keyword is accepted in capitals and overrides the rest of the list.
    g_saves = {"ALL", "foo"};
    // Marking has no effect while the runs are frozen, so the freeze comes off first. Without it
    // the second run would refill the earlier plot, which lacks V(1).
    OUTfreezeRuns(0);
    OUTmarkRunsStale();  // as the save command does, so the run is not refilled
    err = errors_of([this] { run_tran(); });
    EXPECT_EQ(err, "");  // keeping everything, nothing is warned about
    EXPECT_NE(find(plot_cur, "V(1)"), nullptr);
}

TEST_F(OutRun, SpecialItems)
{
    g_saves = {"@m1[id]", "@m1[gm,v(9)]"};
    // Answers for the parameter id of device m1 alone. strcmp gives nonzero on a mismatch, so
    // either name being wrong leads to E_BADPARM.
    g_output_hooks.askInstParam = [](const char *keyword, ParmValue *value, SimCircuit *, int *, char *device,
                                     void **, ParmValue *) {
        if (std::strcmp(keyword, "id") || std::strcmp(device, "m1"))
            return int(E_BADPARM);
        value->rValue = 0.125;
        return int(OK);
    };
    // The second item depends on v(9), which is not among the run's data, so it is dropped with a
    // warning while the first is still recorded.
    std::string err = errors_of([this] { run_tran(2); });
    EXPECT_EQ(err, "Warning: can't find 'v(9)': value '@m1[gm,v(9)]' ignored\n");
    DataVector *v = find(plot_cur, "@m1[id]");
    ASSERT_NE(v, nullptr);
    // One value is stored for each point of the run.
    ASSERT_EQ(v->length, 2);
    EXPECT_DOUBLE_EQ(v->realData[1], 0.125);

    struct Case { const char *text; int ok; const char *dev, *par, *dep; };
    // A special name needs the leading @, and if it has a bracket, the closing one must be the
    // last character. The parameter and the dependency are optional and come back as empty
    // strings.
    const Case cases[] = {
        {"@q1", 1, "q1", "", ""},         {"@m1[id]", 1, "m1", "id", ""}, {"@m1[gm,v(2)]", 1, "m1", "gm", "v(2)"},
        {"@m1[id]x", 0, "", "", ""},      {"m1[id]", 0, "", "", ""},      {"@m1[id", 0, "", "", ""},
    };
    for (const Case &c : cases) {
        // One size is passed for three buffers, so they must be equally large.
        char d[64], p[64], q[64];
        EXPECT_EQ(OUTparseSpecial(c.text, d, p, q, sizeof d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_STREQ(d, c.dev);
            EXPECT_STREQ(p, c.par);
            EXPECT_STREQ(q, c.dep);
        }
    }
    // When both names have brackets, what is inside them decides, so v(3) equals i(3). A bare 3
    // does not match v(3), and a name with an unclosed bracket does not even equal itself.
    EXPECT_EQ(OUTnameEqual("v(3)", "i(3)"), 1);
    EXPECT_EQ(OUTnameEqual("v(3)", "3"), 0);
    EXPECT_EQ(OUTnameEqual("out", "out"), 1);
    EXPECT_EQ(OUTnameEqual("v(3", "v(3"), 0);
}

TEST_F(OutRun, AcRunIsComplexThroughout)
{
    const char *names[] = {"out"};
    void *run = nullptr;
    out_callbacks.OUTbeginPlot(nullptr, nullptr, "AC Analysis", (void *)"frequency", OUT_COMPLEX, 1,
                               (void **)names, OUT_COMPLEX, &run);
    ParmComplex data[1] = {{0.5, -0.25}};
    ParmValue ref = {};
    // The reference of a complex run is passed as a complex value with a zero imaginary part.
    ref.cValue = {1000.0, 0.0};
    ParmValue values = {};
    values.v.numValue = 1;
    // The data type given to OUTbeginPlot decides which member of the union is read: cVec here,
    // rVec in the real runs.
    values.v.vec.cVec = data;
    out_callbacks.OUTpData(run, &ref, &values);
    out_callbacks.OUTendPlot(run);
    // A node with a word for a name is stored as it is, unlike the numbered ones, which get V().
    DataVector *f = find(plot_cur, "frequency"), *o = find(plot_cur, "out");
    ASSERT_TRUE(f && o);
    // The frequency vector is complex too, to match the data of the run.
    EXPECT_FALSE(isreal(f));
    EXPECT_EQ(f->type, SV_FREQUENCY);
    EXPECT_DOUBLE_EQ(f->complexData[0].real, 1000.0);
    EXPECT_DOUBLE_EQ(f->complexData[0].imag, 0.0);
    EXPECT_DOUBLE_EQ(o->complexData[0].imag, -0.25);
    EXPECT_STREQ(plot_cur->typeName, "ac1");
}

TEST_F(OutRun, ReuseAccumulateAndStale)
{
    run_tran();
    Plot *first = plot_cur;
    // A shorter run shows that the plot is emptied before it is refilled: the length falls from 3
    // to 2.
    run_tran(2);
    EXPECT_EQ(plot_cur, first);  // refilled
    EXPECT_EQ(find(first, "time")->length, 2);

    // With replacement off, the earlier plot is kept and the run gets a new one.
    replacePlots = 0;
    run_tran();
    EXPECT_NE(plot_cur, first);
    replacePlots = 1;

    Plot *second = plot_cur;
    OUTmarkRunsStale();  // frozen: no effect
    run_tran();
    EXPECT_EQ(plot_cur, second);
    OUTfreezeRuns(0);
    OUTmarkRunsStale();
    run_tran();
    // Once marked stale, neither earlier plot may be refilled, so the result must differ from
    // both.
    EXPECT_NE(plot_cur, second);
    EXPECT_NE(plot_cur, first);
}

// A run stopped before its end (Pause, then Abort) leaves its plot to the next run of the
// analysis, as a finished run does; a second stopped run makes no plot either.
TEST_F(OutRun, InterruptedRunIsReusedLikeAFinishedOne)
{
    run_tran(2, false);
    Plot *first = plot_cur;
    run_tran(3, false);
    EXPECT_EQ(plot_cur, first);
    run_tran();
    EXPECT_EQ(plot_cur, first);
    // Three points, not the 2 + 3 + 3 of the three runs together: each run starts again from an
    // empty plot.
    EXPECT_EQ(find(first, "time")->length, 3);
    EXPECT_STREQ(first->typeName, "tran1");
}

// A paused run whose plot or one of whose vectors is freed lets go of them all: its later points
// go nowhere, it is not refilled, and it counts as lost until the next run starts.
TEST_F(OutRun, PausedRunLetsGoOfFreedData)
{
    struct Case {
        const char *freed;  // a vector's name, or none for the whole plot
        bool unlet;         // taken out of the plot's permanent vectors, freed later
    };
    const Case cases[] = {{"V(1)", false}, {"time", false}, {nullptr, false}, {"V(1)", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.freed ? c.freed : "plot");
        // Closes whatever the previous case left open, so that the lost state starts at 0.
        OUTcloseRuns();
        void *run = run_tran(2, false);
        Plot *pl = plot_cur;
        // Being paused does not by itself make a run lost; its data must be gone.
        EXPECT_EQ(OUTopenRunLost(), 0);
        if (c.unlet)
            vec_unlet(c.freed);
        else if (c.freed)
            vec_free(find(pl, c.freed));
        else
            plot_kill(pl);
        EXPECT_EQ(OUTopenRunLost(), 1);
        double data[3] = {1, 2, 3};
        ParmValue ref = {}, values = {};
        values.v.numValue = 3;
        values.v.vec.rVec = data;
        // The point is accepted and dropped. Returning OK matters, as the analysis would otherwise
        // see a failure for data that nobody wants any more.
        EXPECT_EQ(out_callbacks.OUTpData(run, &ref, &values), OK);
        EXPECT_EQ(out_callbacks.OUTendPlot(run), OK);
        EXPECT_EQ(OUTopenRunLost(), 0);  // ended
        // After plot_kill() the pointer pl is dangling, so these checks are for the cases where
        // just one vector was freed.
        if (c.freed) {
            EXPECT_EQ(find(pl, "V(2)")->length, 2);  // the rest as they were when it was paused
            // This is where a vector taken out by vec_unlet() is freed, before the next run
            // starts.
            vec_gc();
            run_tran();
            EXPECT_NE(plot_cur, pl);  // not refilled
        }
    }
    run_tran(2, false);
    plot_kill(plot_cur);
    EXPECT_EQ(OUTopenRunLost(), 1);
    // Closing the runs clears the lost state as well, without any OUTendPlot() call.
    OUTcloseRuns();  // a new run starts
    EXPECT_EQ(OUTopenRunLost(), 0);
}

TEST_F(OutRun, BreakpointStopsOnce)
{
    g_stop_at = 2;
    // The break at point 2 does not make OUTpData() fail, so the third point is still recorded.
    // The request waits for OUTstopTest(), which reports it once and then forgets it.
    run_tran();
    EXPECT_EQ(out_callbacks.OUTstopTest(), 1);
    EXPECT_EQ(out_callbacks.OUTstopTest(), 0);
    stopRequest = 1;  // Pause or Abort
    EXPECT_EQ(out_callbacks.OUTstopTest(), 1);
    // OUTstopTest() also uses up the user's request; if it stayed set, a resumed run would stop
    // again at once.
    EXPECT_EQ(stopRequest, 0);
}

TEST_F(OutRun, Messages)
{
    const char *args[] = {"q1"};
    std::string err = errors_of([&] { out_callbacks.OUTerror(ERR_FATAL, "model %s not found", args); });
    EXPECT_EQ(err, "Fatal error: model q1 not found\n");
    // An informational message prints nothing here.
    err = errors_of([&] { out_callbacks.OUTerror(ERR_INFO, "note %s", args); });
    EXPECT_EQ(err, "");
    // Level 3 gives both prefixes, warning first, so the level is treated as a set of flags. The
    // doubled percent sign is not taken as a place for an argument and stays in the text as
    // written.
    err = errors_of([&] { out_callbacks.OUTerror(3, "a %%s b", args); });
    EXPECT_EQ(err, "Warning: Fatal error: a %%s b\n");
    // Long text is cut to 511 characters, which with the terminator fill 512 bytes. The null
    // argument list is allowed because the text has no %s.
    std::string longText(2000, 'x');
    err = errors_of([&] { out_callbacks.OUTerror(ERR_WARNING, longText.c_str(), nullptr); });
    EXPECT_EQ(err, "Warning: " + std::string(511, 'x') + "\n");
}

TEST_F(OutRun, UidsAndGrowth)
{
    void *uid = nullptr;
    // A base name and a suffix are joined with #.
    EXPECT_EQ(out_callbacks.newUid(nullptr, &uid, (void *)"q1", "collector", 16, nullptr), OK);
    EXPECT_STREQ(static_cast<char *>(uid), "q1#collector");
    void *again = nullptr;
    // Asking for a name that exists is reported as E_EXISTS, yet the existing identifier is still
    // handed back, so a caller can go on with it.
    EXPECT_EQ(out_callbacks.newUid(nullptr, &again, nullptr, "q1#collector", 16, nullptr), E_EXISTS);
    EXPECT_EQ(again, uid);
    // The type value is checked on creation as it is on deletion: 16 is accepted, while 64 here
    // and 3 below are refused.
    EXPECT_EQ(out_callbacks.newUid(nullptr, &again, nullptr, "x", 64, nullptr), E_BADPARM);
    EXPECT_EQ(out_callbacks.deleteUid(nullptr, uid, 16), OK);
    EXPECT_EQ(out_callbacks.deleteUid(nullptr, uid, 3), E_BADPARM);

    // Real vectors grow in 8192-byte steps past 8 KB, always one step ahead.
    void *block = OUTgrowBuffer(nullptr, 8000);
    // The block obtained at 8192 already has room for the next step. 8200 and 16376, the latter 8
    // bytes short of 2 * 8192 = 16384, therefore return the same pointer.
    block = OUTgrowBuffer(block, 8192);
    EXPECT_EQ(OUTgrowBuffer(block, 8200), block);
    EXPECT_EQ(OUTgrowBuffer(block, 16376), block);
    vtmem_free(&block);

    // "Sat Aug 16 10:55:15  1986": two blanks between the time of day and the year.
    std::string date = ft_datestring();
    // 19 characters for the day, date and time, 2 blanks and 4 digits of the year make 25.
    ASSERT_EQ(date.size(), 25u) << date;
    EXPECT_EQ(date.substr(19, 2), "  ") << date;
    EXPECT_EQ(date[13], ':');
    EXPECT_EQ(date[16], ':');
}

TEST_F(OutRun, RunWrittenToFileHasItsFinalCount)
{
    std::string path = temp_path("run");
    g_rawfile = std::fopen(path.c_str(), "wb");
    // The stream has to stay open until the run ends, because the point count is unknown when the
    // header is written and is filled in afterwards.
    run_tran();
    std::fclose(g_rawfile);
    g_rawfile = nullptr;
    std::string text = slurp(path);
    // The date is taken from the file itself, since the clock cannot be predicted; the rest of the
    // text must match to the character.
    std::string date = text.substr(text.find("Date: ") + 6);
    date = date.substr(0, date.find('\n'));
    // The count is padded to 10 characters, leaving room for the largest 32-bit value. The last
    // variable of point 0 prints as negative zero because -0.001 * 0 keeps its sign.
    EXPECT_EQ(text, "Title: circuit name\nDate: " + date +
                        "\nPlotname: Transient Analysis\nFlags: real\nNo. Variables: 4\n"
                        "No. Points: 3         \nCommand: version " + std::string(out_simulator_version()) +
                        "\nVariables:\n\t0\ttime\ttime\n\t1\tV(1)\tvoltage\n\t2\tV(2)\tvoltage\n"
                        "\t3\tv1#branch\tcurrent\nValues:\n"
                        "0\t\t0.000000000000000e+00\n\t1.000000000000000e+00\n\t0.000000000000000e+00\n\t-0.000000000000000e+00\n"
                        "1\t\t1.000000000000000e-09\n\t2.000000000000000e+00\n\t2.000000000000000e+00\n\t-1.000000000000000e-03\n"
                        "2\t\t2.000000000000000e-09\n\t3.000000000000000e+00\n\t4.000000000000000e+00\n\t-2.000000000000000e-03\n");
    // The plots read back are not linked into the program's plot list, so the test frees them
    // itself.
    Plot *plots = rawfile_read(path.c_str());
    ASSERT_NE(plots, nullptr);
    EXPECT_EQ(plots->next, nullptr);
    DataVector *b = find(plots, "v1#branch");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->length, 3);
    EXPECT_DOUBLE_EQ(b->realData[2], -0.002);
    plot_free_unlinked(plots);
}

// The earlier run of the analysis is never refilled in place of a rawfile, nor the rawfile's
// run later in place of a plot.
TEST_F(OutRun, RunToFileAfterAnEarlierRunOfTheAnalysis)
{
    run_tran();
    Plot *first = plot_cur;
    std::string path = temp_path("again");
    g_rawfile = std::fopen(path.c_str(), "wb");
    // The run to the file has two points, so it would show up in the earlier plot's length if it
    // were refilled by mistake.
    run_tran(2);
    std::fclose(g_rawfile);
    g_rawfile = nullptr;
    EXPECT_EQ(plot_cur, first);
    EXPECT_EQ(find(first, "time")->length, 3);  // untouched
    Plot *plots = rawfile_read(path.c_str());
    ASSERT_NE(plots, nullptr);
    ASSERT_NE(find(plots, "V(2)"), nullptr);
    EXPECT_EQ(find(plots, "V(2)")->length, 2);
    plot_free_unlinked(plots);
    // The in-memory plot is still the one to reuse, even though a file run came between.
    run_tran(1);
    EXPECT_EQ(plot_cur, first);
    EXPECT_EQ(find(first, "time")->length, 1);
}

TEST_F(OutRun, BinaryRunReadsBackAndWideCountFits)
{
    std::string path = temp_path("binrun");
    g_rawfile = std::fopen(path.c_str(), "wb");
    g_rawbinary = 1;
    void *run = run_tran();
    std::fclose(g_rawfile);
    g_rawfile = nullptr;
    Plot *plots = rawfile_read(path.c_str());
    ASSERT_NE(plots, nullptr);
    DataVector *t = find(plots, "time");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->length, 3);
    // Exact equality is right here, since the binary form stores the doubles themselves rather
    // than rounded text.
    EXPECT_EQ(t->realData[2], 2e-9);
    EXPECT_EQ(find(plots, "V(2)")->realData[2], 4.0);
    plot_free_unlinked(plots);

    // The widest 32-bit count still leaves the line end in place.
    auto *r = static_cast<RunDescriptor *>(run);
    // Mode r+b opens the finished file for overwriting in place; a plain write mode would empty
    // it.
    r->file = std::fopen(path.c_str(), "r+b");
    // Ten digits fill the padded field completely, so one character more would run over the line
    // end.
    r->pointCount = 2147483647;
    OUTfixPointCount(r);
    std::fclose(r->file);
    // The stream is closed, so the descriptor must not keep a pointer to it.
    r->file = nullptr;
    std::string text = slurp(path);
    EXPECT_NE(text.find("\nNo. Points: 2147483647\nCommand: version"), std::string::npos);
}
