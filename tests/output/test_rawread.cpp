// Rawfile reading: round trips in both forms, several plots, commands, and damaged files.
#include "outtest.h"

#include <cmath>
#include <cstring>

#include "base/cpdefs.h"
#include "output/rawfile.h"
#include "output/veccmds.h"

namespace {
// The recording function has no object to store into, so the words go to this list, which SetUp()
// empties to keep the tests apart.
std::vector<std::string> g_commands;
// Storing the words as a string copies them, so the record does not depend on how long the reader
// keeps its buffer.
void record_command(const char *words)
{
    g_commands.push_back(words);
}
} // namespace

// Two ways of reading are tested. The plots rawfile_read() returns are not in the plot list, and
// the test frees them itself with plot_free_unlinked(). The plots ft_loadrawfile() reads are
// linked into plot_list, and its messages go to OutputStream, which the tests redirect around the
// call.
class RawRead : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        g_commands.clear();
        g_output_hooks.versionCheck = record_command;
    }

    // The comparison is exact, case included, so a lookup also checks how the reader spelled the
    // name. Without a match the result is null.
    static DataVector *find(Plot *pl, const char *name)
    {
        for (DataVector *v = pl->vectors; v; v = v->next)
            if (std::strcmp(v->name, name) == 0)
                return v;
        return nullptr;
    }

    // Reads a file and frees what it returned; the count of plots read.
    int plots_in(const std::string &path)
    {
        Plot *plots = rawfile_read(path.c_str());
        int n = 0;
        while (plots) {
            // The link has to be fetched before the plot holding it is freed.
            Plot *next = plots->next;
            plot_free_unlinked(plots);
            plots = next;
            n++;
        }
        return n;
    }
};

TEST_F(RawRead, RoundTripRealAndComplexBothForms)
{
    // Values chosen so that ASCII (15 digits after the point) keeps them exactly and binary keeps every bit.
    const double awkward[] = {0.1, -1.0 / 3.0, 6.02214076e23, 5e-324, -0.0};
    Plot *tran = make_plot("Transient Analysis");
    std::vector<double> t, v;
    for (double a : awkward) {
        // The scale gets the magnitudes, while the other vector keeps the signs, the negative zero
        // among them.
        t.push_back(std::fabs(a));
        v.push_back(a);
    }
    tran->scale = add_real(tran, "time", t, SV_TIME);
    add_real(tran, "v(out)", v);
    Plot *ac = make_plot("AC Analysis");
    ac->scale = add_real(ac, "frequency", {1, 10}, SV_FREQUENCY);
    add_complex(ac, "out", {{0.1, -0.2}, {1.0 / 7.0, 1e300}});

    for (int binary = 0; binary < 2; binary++) {
        for (Plot *src : {tran, ac}) {
            std::string path = temp_path(binary ? "bin" : "asc");
            rawfile_write(path.c_str(), src, 0, binary);
            Plot *got = rawfile_read(path.c_str());
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got->name, src->name);
            EXPECT_STREQ(got->title, "test circuit");
            EXPECT_STREQ(got->date, "Mon Dec 21 10:00:00  2026");
            EXPECT_EQ(got->scale, got->vectors);  // scale first, in file order
            for (DataVector *w = src->vectors; w; w = w->next) {
                DataVector *r = find(got, w->name);
                ASSERT_NE(r, nullptr) << w->name;
                EXPECT_EQ(r->type, w->type) << w->name;
                ASSERT_EQ(r->length, w->length) << w->name;
                // Whether a vector reads back complex depends on the file and not on the vector:
                // the real frequency beside a complex vector returns as complex with zero
                // imaginary parts.
                bool complexFile = src == ac;
                EXPECT_EQ(isreal(r), !complexFile) << w->name;
                for (int i = 0; i < w->length; i++) {
                    double re = isreal(w) ? w->realData[i] : w->complexData[i].real;
                    double im = isreal(w) ? 0.0 : w->complexData[i].imag;
                    double gotRe = isreal(r) ? r->realData[i] : r->complexData[i].real;
                    double gotIm = isreal(r) ? 0.0 : r->complexData[i].imag;
                    if (binary) {
                        // Comparing bytes tells -0.0 from 0.0. The comparison used for ASCII below
                        // takes the two as equal, so the sign of zero is proved by the binary pass
                        // alone.
                        EXPECT_EQ(std::memcmp(&re, &gotRe, sizeof re), 0) << w->name << i;
                        EXPECT_EQ(std::memcmp(&im, &gotIm, sizeof im), 0) << w->name << i;
                    } else {
                        EXPECT_DOUBLE_EQ(gotRe, re) << w->name << i;
                        EXPECT_DOUBLE_EQ(gotIm, im) << w->name << i;
                    }
                }
            }
            plot_free_unlinked(got);
        }
    }
}

TEST_F(RawRead, PaddingAndUnpadded)
{
    Plot *pl = make_plot("Transient Analysis");
    pl->scale = add_real(pl, "a", {1, 2, 3, 4, 5});
    add_real(pl, "b", {7, 8, 9});
    std::string padded = temp_path("padded");
    // Padding brings b to five points in the file, 7, 8, 9, 0, 0. The reader has to drop the two
    // zeros again.
    rawfile_write(padded.c_str(), pl, 0, 1);
    Plot *got = rawfile_read(padded.c_str());
    ASSERT_NE(got, nullptr);
    DataVector *b = find(got, "b");
    ASSERT_NE(b, nullptr);
    // Written with dims=3, it reads back with its own length.
    ASSERT_EQ(b->length, 3);
    EXPECT_EQ(b->realData[2], 9.0);
    EXPECT_EQ(find(got, "a")->realData[4], 5.0);
    plot_free_unlinked(got);

    // An unpadded file without dims fields: the short vector contributes nothing past its end.
    std::string unpadded = temp_path("unpadded");
    // The row of point 2 holds a value for a and none for b, which is declared with dims=2. The
    // reader must go on without taking the missing value for a damaged row, and leave b with 7 and
    // 8.
    spit(unpadded, "Title: t\nDate: d\nPlotname: p\nFlags: real unpadded\nNo. Variables: 2\nNo. Points: 3\n"
                   "Variables:\n\t0\ta\tvoltage\n\t1\tb\tvoltage dims=2\nValues:\n"
                   " 0\t1\n\t7\n\n 1\t2\n\t8\n\n 2\t3\n\n");
    got = rawfile_read(unpadded.c_str());
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(find(got, "a")->length, 3);
    EXPECT_EQ(find(got, "a")->realData[2], 3.0);
    EXPECT_EQ(find(got, "b")->length, 2);
    EXPECT_EQ(find(got, "b")->realData[1], 8.0);
    plot_free_unlinked(got);
}

TEST_F(RawRead, TwoPlotsLoadInFileOrderWithOwnTypeNames)
{
    std::string path = temp_path("two");
    spit(path, "Title: deck\nDate: Mon Dec 21 10:00:00  2026\n"
               "Plotname: Transient Analysis\nFlags: real\nNo. Variables: 2\nNo. Points: 1\n"
               "Variables:\n\t0\ttime\ttime\n\t1\t3\tvoltage\nValues:\n 0\t0\n\t1.5\n\n"
               "Plotname: Transient Analysis\nFlags: real\nNo. Variables: 1\nNo. Points: 1\n"
               "Variables:\t0\ttime\ttime\nValues:\n 0\t2\n");
    FILE *saved = OutputStream;
    FILE *out = std::tmpfile();
    OutputStream = out;
    ft_loadrawfile(path.c_str());
    // Put back before the first check, so a failing assertion cannot leave the program writing to
    // the temporary file.
    OutputStream = saved;
    // Going from writing to reading on the same stream needs a repositioning call in between; this
    // one also returns to the start of the text.
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;)
        text.push_back(char(c));
    std::fclose(out);
    EXPECT_EQ(text.rfind("Loading raw data file (\"" + path + "\") . . . done.\n"
                         "Title: deck\nName: Transient Analysis\nDate: Mon Dec 21 10:00:00  2026\n\n", 0), 0u)
        << text;
    ASSERT_NE(plot_list->next, nullptr);
    // New plots go to the head of the list, so the file's last plot comes first and is also the
    // current one.
    Plot *second = plot_list, *first = plot_list->next;
    EXPECT_EQ(plot_cur, second);
    EXPECT_STREQ(first->typeName, "tran1");
    EXPECT_STREQ(second->typeName, "tran2");
    EXPECT_EQ(first->written, 1);
    // A bare number of type voltage reads back as V(n).
    ASSERT_NE(find(first, "V(3)"), nullptr);
    EXPECT_EQ(find(first, "V(3)")->realData[0], 1.5);
    EXPECT_EQ(plot_num, 3);  // advanced once for the file
}

// A file of a thousand plots next to plots already linked: each loaded plot takes the first
// free number from the counter on, taken names compared without case; a destroyed plot's name is
// free again.
TEST_F(RawRead, ManyLoadedPlotsTakeTheFirstFreeNames)
{
    make_plot("Transient Analysis");  // tran1
    for (const char *name : {"AC2", "tran4"}) {
        // These two are built by hand to choose their names freely: they occupy number 2 for AC
        // plots, in capitals, and number 4 for transient plots. The zeroed allocation leaves the
        // other fields empty.
        Plot *pl = static_cast<Plot *>(vtmem_calloc(1, sizeof(Plot)));
        pl->typeName = dup_string(name);
        plot_link(pl);
    }
    const int count = 1005;
    std::string text;
    for (int k = 1; k <= count; k++)
        text += std::string("Title: deck\nDate: today\nPlotname: ") +
                (k == 3 || k == 5 ? "AC Analysis" : "Transient Analysis") +
                "\nFlags: real\nNo. Variables: 1\nNo. Points: 1\nVariables:\t0\ttime\ttime\nValues:\n 0\t1\n";
    std::string path = temp_path("many");
    spit(path, text);
    FILE *saved = OutputStream;
    OutputStream = std::tmpfile();
    ft_loadrawfile(path.c_str());
    // The loading messages are not wanted here. The temporary stream is closed through
    // OutputStream itself, so this must come before the saved pointer is put back.
    std::fclose(OutputStream);
    OutputStream = saved;

    std::vector<std::string> names;  // in file order
    // The list runs from the newest plot back, so inserting at the front restores the file order.
    // The limit on the count stops the walk before the three plots that were there first.
    for (Plot *p = plot_list; p && names.size() < (size_t)count; p = p->next)
        names.insert(names.begin(), p->typeName);
    ASSERT_EQ(names.size(), (size_t)count);
    // While the file loads, the search starts at the number used last. After tran2 and tran3 the
    // AC plot can have ac3; the next transient plot finds 3 and 4 taken and becomes tran5; the AC
    // plot after it starts at 5 and becomes ac5. That leaves ac4 unused.
    const char *first[] = {"tran2", "tran3", "ac3", "tran5", "ac5"};
    for (size_t k = 0; k < 5; k++)
        EXPECT_EQ(names[k], first[k]) << k;
    for (int k = 6; k <= count; k++)
        ASSERT_EQ(names[(size_t)k - 1], "tran" + std::to_string(k)) << k;
    EXPECT_EQ(plot_num, count + 1);

    plot_kill(plot_list);  // tran1005
    // The search runs upwards from the counter, which already stands past the freed number, so it
    // is set back to 1005 to let the name be found again.
    plot_num = count;
    EXPECT_STREQ(make_plot("Transient Analysis")->typeName, "tran1005");
    // From 2 on, AC2 counts as taken in spite of its capitals, ac3 is taken too, and ac4 is the
    // number the load passed over.
    plot_num = 2;
    EXPECT_STREQ(make_plot("AC Analysis")->typeName, "ac4");  // AC2 and ac3 are taken
}

TEST_F(RawRead, CommandsKeptOnlyVersionRuns)
{
    std::string path = temp_path("cmd");
    // Four commands: two that begin with the separate word version, one other command, and one
    // where version is joined to further characters. The last is refused like the other command,
    // since the word has to stand alone.
    spit(path, "Title: t\nPlotname: p\nFlags: real\nNo. Variables: 1\nNo. Points: 1\n"
               "Command: version  ver. 4f3.6\nCommand: shell rm -rf x\n"
               "Command: version ; shell touch pwned > x\nCommand: version>x\n"
               "Variables:\n\t0\ta\tvoltage\nValues:\n 0\t1\n");
    Plot *got = nullptr;
    std::string err = errors_of([&] { got = rawfile_read(path.c_str()); });
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(err, "Warning: command in rawfile not run: shell rm -rf x\n"
                   "Warning: command in rawfile not run: version>x\n");
    // the version check gets the words after "version" as they stand
    ASSERT_EQ(g_commands.size(), 2u);
    EXPECT_EQ(g_commands[0], "  ver. 4f3.6");
    // The semicolon and what follows it reach the check as plain text and are not split off as a
    // second command.
    EXPECT_EQ(g_commands[1], " ; shell touch pwned > x");
    ASSERT_NE(got->commands, nullptr);
    // The list keeps the command lines in file order with their full text, including those that
    // were not run.
    EXPECT_STREQ(got->commands->word, "version  ver. 4f3.6");
    ASSERT_NE(got->commands->next, nullptr);
    EXPECT_STREQ(got->commands->next->word, "shell rm -rf x");
    // No date in the file: the plot is stamped with the time of reading.
    EXPECT_EQ(std::strlen(got->date), 25u);
    plot_free_unlinked(got);
}

TEST_F(RawRead, WarningsAndAborts)
{
    // One damaged file per entry: the label also names the temporary file, plots is the number of
    // plots the reader returns, and errors is the complete error text in order.
    struct Case { const char *name; const char *text; int plots; const char *errors; };
    // Two outcomes occur. Some faults give up the load and return no plot, even where a plot name
    // was already read; others are reported and the plot is still returned. Examples at the
    // limits: dimensions 2,3 make 6 where 4 points are declared, and 2147483648 is one more than a
    // 32-bit int can hold.
    const Case cases[] = {
        {"unknownflag", "Plotname: p\nFlags: real shiny\nNo. Variables: 1\nNo. Points: 1\n"
                        "Variables:\t0\ta\tvoltage bogus=1\nValues:\n 0\t1\n",
         1, "Warning: unknown flag shiny\nWarning: bad var param bogus=1\n"},
        {"strange", "Plotname: p\nFlags: real\nhello there\n", 0,
         "Error: strange line in rawfile -- load aborted\n"},
        {"noplotname", "Title: t\nVariables:\t0\ta\tvoltage\n", 0, "Error: no plot name given\n"},
        {"badvar", "Plotname: p\nFlags: real\nNo. Variables: 1\nNo. Points: 0\nVariables:\t0\ta\nValues:\n", 1,
         "Error: bad var line 0\ta\n"},
        {"misplaced", "Dimensions: 2\nOption: x\nPlotname: p\n", 1,
         "Error: misplaced Dimensions: line\nError: misplaced Option: line\n"},
        {"baddims", "Plotname: p\nNo. Points: 4\nDimensions: 2,3\n", 1,
         "Warning: dimensions inconsistent with no. of points, ignored.\n"},
        {"badvalue", "Plotname: p\nFlags: real\nNo. Variables: 1\nNo. Points: 2\n"
                     "Variables:\t0\ta\tvoltage\nValues:\n 0\tzzz\n 1\t2\n",
         1, "Error: bad rawfile\n"},
        {"noscale", "Plotname: p\nFlags: real\nNo. Variables: 1\nNo. Points: 0\n"
                    "Variables:\t0\ta\tvoltage scale=q\nValues:\n",
         1, "Error: no such vector q\n"},
        // counts a plot cannot hold, or no counts at all, end the read
        {"hugepoints", "Plotname: p\nFlags: real\nNo. Variables: 1\nNo. Points: 999999999999\n", 0,
         "Error: bad point count 999999999999 in rawfile -- load aborted\n"},
        {"pastint", "Plotname: p\nNo. Points: 2147483648\n", 0,
         "Error: bad point count 2147483648 in rawfile -- load aborted\n"},
        {"negativepoints", "Plotname: p\nNo. Points: -1\n", 0,
         "Error: bad point count -1 in rawfile -- load aborted\n"},
        {"wordvariables", "Plotname: p\nNo. Variables: many\n", 0,
         "Error: bad variable count many in rawfile -- load aborted\n"},
        {"hugevariables", "Plotname: p\nNo. Variables: 99999999999999999999999\n", 0,
         "Error: bad variable count 99999999999999999999999 in rawfile -- load aborted\n"},
    };
    for (const Case &c : cases) {
        std::string path = temp_path(c.name);
        spit(path, c.text);
        // Starts at a value no read can give, so a count of 0 is known to come from the reader.
        int n = -1;
        std::string err = errors_of([&] { n = plots_in(path); });
        EXPECT_EQ(n, c.plots) << c.name;
        EXPECT_EQ(err, c.errors) << c.name;
    }
}

TEST_F(RawRead, ClaimsMoreThanTheFileHolds)
{
    // A binary file that claims a billion points: nothing near that is allocated, and the
    // points it does hold load with a warning.
    std::string path = temp_path("claims");
    std::string text = "Plotname: p\nFlags: real\nNo. Variables: 2\nNo. Points: 1000000000\n"
                       "Variables:\t0\ta\tvoltage\n\t1\tb\tvoltage\nBinary:\n";
    const double values[5] = {1, 2, 3, 4, 5};  // two whole points and half of a third
    // The length is passed because the doubles contain zero bytes, at which a plain string append
    // would stop.
    text.append(reinterpret_cast<const char *>(values), sizeof values);
    spit(path, text);
    Plot *got = nullptr;
    std::string err = errors_of([&] { got = rawfile_read(path.c_str()); });
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(err, "Warning: rawfile holds 2 of the 1000000000 points of plot p\n");
    DataVector *b = find(got, "b");
    // Five doubles at two per point make two whole points: a gets 1 and 3, b gets 2 and 4. The
    // leftover 5 belongs to an incomplete point and is dropped from both, which keeps the vectors
    // equally long.
    ASSERT_EQ(b->length, 2);
    EXPECT_EQ(b->realData[1], 4.0);
    plot_free_unlinked(got);

    // The same in ASCII: the file ends after one point.
    spit(path, "Plotname: p\nFlags: complex\nNo. Variables: 1\nNo. Points: 99999999\n"
               "Variables:\t0\ta\tvoltage\nValues:\n 0\t1.5,-2\n");
    err = errors_of([&] { got = rawfile_read(path.c_str()); });
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(err, "Warning: rawfile holds 1 of the 99999999 points of plot p\n");
    // The complex row that is complete counts as a point even though the file ends right after it.
    ASSERT_EQ(got->vectors->length, 1);
    EXPECT_EQ(got->vectors->complexData[0].imag, -2.0);
    plot_free_unlinked(got);

    // A missing file says so and loads nothing.
    err = errors_of([&] { EXPECT_EQ(rawfile_read("no/such/file.raw"), nullptr); });
    EXPECT_EQ(err.rfind("no/such/file.raw: ", 0), 0u);
}

TEST_F(RawRead, TruncatedFileKeepsLoadedPlots)
{
    Plot *mine = make_plot("Transient Analysis");
    add_real(mine, "time", {0}, SV_TIME);
    std::string path = temp_path("trunc");
    // The text breaks off inside the word Values:, so the header is never finished and the
    // fragment is taken for a strange line.
    spit(path, "Plotname: p\nFlags: real\nNo. Variables: 1\nNo. Points: 1\nVariables:\t0\ta\tvoltage\nVal");
    FILE *saved = OutputStream;
    FILE *out = std::tmpfile();
    OutputStream = out;
    std::string err = errors_of([&] { ft_loadrawfile(path.c_str()); });
    OutputStream = saved;
    std::fclose(out);
    EXPECT_EQ(err, "Error: strange line in rawfile -- load aborted\n");
    // The unfinished plot must not have been linked, and the plot from before stays both the head
    // of the list and the current plot, its data unchanged in length.
    EXPECT_EQ(plot_list, mine);
    EXPECT_EQ(plot_cur, mine);
    EXPECT_EQ(mine->vectors->length, 1);
}

TEST_F(RawRead, DimsField)
{
    DataVector *v = vec_alloc("x", SV_VOLTAGE, VF_REAL, 0);
    v->length = 6;
    // The vector's present length is the upper limit. Here 2 * 3 = 6 just fits; below, 2 * 2 = 4
    // is smaller and shortens the vector to 4; 3 * 3 = 9 then exceeds those 4, so the dimensions
    // go and the length stays.
    rawfile_dims(v, "2,3");
    EXPECT_EQ(v->numDims, 2);
    EXPECT_EQ(v->length, 6);
    rawfile_dims(v, "2,2");
    EXPECT_EQ(v->length, 4);
    rawfile_dims(v, "3,3");  // more than the vector holds: dropped
    EXPECT_EQ(v->numDims, 0);
    EXPECT_EQ(v->length, 4);
    // A semicolon is not accepted between dimensions.
    std::string err = errors_of([&] { rawfile_dims(v, "2;2"); });
    EXPECT_EQ(err, "Warning: syntax error in dimensions, ignored.\n");
    // The vector belongs to no plot, so the test frees it. The name goes first, because its
    // pointer is stored in the vector.
    vtmem_free(&v->name);
    vtmem_free(&v);
}
