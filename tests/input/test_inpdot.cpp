// Dot cards: analysis jobs and their parameters, node values, option cards, and the messages.
#include <gtest/gtest.h>

#include "inpfake.h"

namespace {

// Sends dot cards through the fixture's build, mostly one at a time, and reads the result from the
// task's jobs, the nodes or the option fields. The card helper gives the error text to compare,
// and job then finds the structure the card filled in. New jobs stand at the head of the task's
// list, so a test that parses the same kind of card twice has to fetch the job again. Tests that
// hide an analysis or the node parameters change global tables and must restore them before they
// end.
class DotCards : public inpfake::Circuit {
protected:
    // The newest job of the type in the task.
    template <typename Job> Job *job(int type)
    {
        // The first match from the head is the newest one. The cast is not checked, so the Job
        // type must be the structure that belongs to the given analysis number.
        for (AnalysisJob *j = task->jobs; j; j = j->next)
            if (j->type == type)
                return (Job *)j;
        // Null tells that no such job was made; callers assert on it before they read a field.
        return nullptr;
    }

    // Parses one dot card and returns its error text.
    std::string card(const std::string &text)
    {
        // The first line of a deck is its title, so one is put in front and the card itself is at
        // position 1.
        build("t\n" + text + "\n");
        return error_of(1);
    }

};

// Hides an analysis for the life of the object by changing the name in its global record, so that
// a lookup by name misses it.
struct Renamed {
    // The order of these members matters: record is initialized first because name is read through
    // it, and the constructor's body overwrites the record's name only after the old one is saved.
    AnalysisType *record;
    const char *name;
    explicit Renamed(int index) : record(ckt_analyses[index]), name(record->name) { record->name = "gone"; }
    ~Renamed() { record->name = name; }
};

}  // namespace

// The numbers are step, stop, start and largest step, in that order, and those left out read as 0.
// The word uic may follow two numbers or four. An unknown word is reported, but the job is still
// made with the numbers before it.
TEST_F(DotCards, Transient)
{
    struct Case {
        const char *card;
        double step, stop, start, max;
        bool uic;
        const char *error;
    };
    const Case cases[] = {
        {".tran 1n 10n", 1e-9, 1e-8, 0, 0, false, ""},
        {".tran 1n 10n 2n", 1e-9, 1e-8, 2e-9, 0, false, ""},
        {".tran 1n 10n 0 1p", 1e-9, 1e-8, 0, 1e-12, false, ""},
        {".tran 1n 10n uic", 1e-9, 1e-8, 0, 0, true, ""},
        {".tran 1n 10n 2n 1p uic", 1e-9, 1e-8, 2e-9, 1e-12, true, ""},
        {".tran 1n 10n foo", 1e-9, 1e-8, 0, 0, false, " Error: unknown parameter on .tran - ignored\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(card(c.card), c.error) << c.card;
        TranJob *tran = job<TranJob>(AN_TRAN);
        ASSERT_NE(tran, nullptr) << c.card;
        EXPECT_DOUBLE_EQ(tran->step, c.step) << c.card;
        EXPECT_DOUBLE_EQ(tran->finalTime, c.stop) << c.card;
        EXPECT_DOUBLE_EQ(tran->initTime, c.start) << c.card;
        EXPECT_DOUBLE_EQ(tran->maxStep, c.max) << c.card;
        // The uic word is one bit among the mode bits, so it is masked out and compared as a truth
        // value.
        EXPECT_EQ((tran->modeBits & MODE_UIC) != 0, c.uic) << c.card;
        EXPECT_STREQ((const char *)tran->head.name, "transient");
    }
}

// One card of each kind, checking that numbers and words land in the right fields of the job.
TEST_F(DotCards, SweepsAndOperatingPoint)
{
    EXPECT_EQ(card(".op"), "");
    EXPECT_NE(job<DCOPJob>(AN_DCOP), nullptr);

    EXPECT_EQ(card(".ac dec 10 1 1k"), "");
    ACJob *ac = job<ACJob>(AN_AC);
    ASSERT_NE(ac, nullptr);
    EXPECT_EQ(ac->stepType, STEP_DECADE);
    EXPECT_EQ(ac->numSteps, 10);
    EXPECT_DOUBLE_EQ(ac->startFreq, 1);
    EXPECT_DOUBLE_EQ(ac->stopFreq, 1e3);
    EXPECT_EQ(card(".ac per 10 1 1k"), "No such parameter on this device\n");

    EXPECT_EQ(card(".dc v1 0 5 0.5 i2 1m 2m 1m"), "");
    DCTJob *dc = job<DCTJob>(AN_DCTRANSFER);
    ASSERT_NE(dc, nullptr);
    EXPECT_STREQ((const char *)dc->name[0], "v1");
    EXPECT_STREQ((const char *)dc->name[1], "i2");
    EXPECT_DOUBLE_EQ(dc->stop[0], 5);
    EXPECT_DOUBLE_EQ(dc->step[0], 0.5);
    EXPECT_DOUBLE_EQ(dc->start[1], 1e-3);
    // With two sources on the card nesting is 1, the last index in use: v1 has index 0 and i2 has
    // index 1.
    EXPECT_EQ(dc->nesting, 1);
    // Inserting the same text again yields the table's own string, which makes the pointer
    // comparison below a test of interning.
    char *v1 = dup_string("v1");
    inp_insert_name(&v1, tables);
    EXPECT_EQ(dc->name[0], v1);  // interned

    EXPECT_EQ(card(".disto oct 5 10 1meg 0.9"), "");
    DistoJob *disto = job<DistoJob>(AN_DISTO);
    ASSERT_NE(disto, nullptr);
    EXPECT_EQ(disto->stepType, STEP_OCTAVE);
    EXPECT_DOUBLE_EQ(disto->f2overf1, 0.9);
    // The fifth argument, 0.9, is optional; giving it is what marks the second frequency as
    // wanted.
    EXPECT_EQ(disto->f2Wanted, 1);

    EXPECT_EQ(card(".pz 1 0 2 0 vol pol"), "");
    PZJob *pz = job<PZJob>(AN_PZ);
    ASSERT_NE(pz, nullptr);
    EXPECT_EQ(pz->inPos, node_number("1"));
    EXPECT_EQ(pz->outPos, node_number("2"));
    EXPECT_EQ(pz->inputType, 1);
    EXPECT_EQ(pz->which, 1);
}

// An output is a voltage between two nodes or the current of a source. With one node the negative
// side is ground, and the name is rebuilt with a capital V, as in V(a,b). A .sens card with no
// analysis word is a DC one.
TEST_F(DotCards, OutputsOfSensAndTf)
{
    EXPECT_EQ(card(".sens v(out)"), "");
    SensJob *sens = job<SensJob>(AN_SENS);
    ASSERT_NE(sens, nullptr);
    EXPECT_EQ(sens->outPos, node("out"));
    EXPECT_EQ(sens->outNeg, node("0"));
    EXPECT_STREQ(sens->outName, "V(out)");
    EXPECT_EQ(sens->stepType, SENS_STEP_DC);

    EXPECT_EQ(card(".sens v(a,b) ac dec 10 1 1k"), "");
    // The pointer from before belongs to the earlier card, so the newer job is fetched.
    sens = job<SensJob>(AN_SENS);
    EXPECT_STREQ(sens->outName, "V(a,b)");
    EXPECT_EQ(sens->outNeg, node("b"));
    EXPECT_EQ(sens->stepType, SENS_STEP_DECADE);
    EXPECT_EQ(sens->numSteps, 10);

    EXPECT_EQ(card(".sens i(vout)"), "");
    EXPECT_STREQ((const char *)job<SensJob>(AN_SENS)->outSrc, "vout");

    EXPECT_EQ(card(".tf v(o) vin"), "");
    TFJob *tf = job<TFJob>(AN_TF);
    ASSERT_NE(tf, nullptr);
    EXPECT_STREQ(tf->outName, "V(o)");
    EXPECT_STREQ((const char *)tf->inSrc, "vin");
    EXPECT_EQ(tf->flags & TF_OUT_VOLTAGE, TF_OUT_VOLTAGE);
}

// The output is kept as node names, not as node pointers. The reference is null when one node is
// given, and the points per summary are 0 when the last number is left out.
TEST_F(DotCards, Noise)
{
    EXPECT_EQ(card(".noise v(out) vin dec 10 1 1k"), "");
    NoiseJob *noise = job<NoiseJob>(AN_NOISE);
    ASSERT_NE(noise, nullptr);
    EXPECT_STREQ(noise->output, "out");
    EXPECT_EQ(noise->outputRef, nullptr);
    EXPECT_STREQ(noise->input, "vin");
    EXPECT_EQ(noise->ptsPerSum, 0);
    EXPECT_EQ(noise->numSteps, 10);

    EXPECT_EQ(card(".noise V(out,ref) vin lin 5 1 2 3"), "");
    noise = job<NoiseJob>(AN_NOISE);
    EXPECT_STREQ(noise->outputRef, "ref");
    // The numbers after lin are 5 points, start 1, stop 2 and 3 points per summary. The capital V
    // on this card is accepted too.
    EXPECT_EQ(noise->stepType, STEP_LINEAR);
    EXPECT_EQ(noise->ptsPerSum, 3);
}

// Values are stored on the nodes themselves, one pair at a time, and .ic also sets a flag on the
// node.
TEST_F(DotCards, NodeValues)
{
    EXPECT_EQ(card(".ic v(1)=5 v(2)=-3"), "");
    ASSERT_NE(node("1"), nullptr);
    EXPECT_DOUBLE_EQ(node("1")->ic, 5);
    EXPECT_DOUBLE_EQ(node("2")->ic, -3);
    EXPECT_TRUE(node("2")->flags & NODEF_IC);
    EXPECT_EQ(card(".nodeset v(1)=1 v(2)=2"), "");
    EXPECT_DOUBLE_EQ(node("2")->nodeset, 2);
    // The second pair lacks the v( ) form. The message names the card it came from, since .ic has
    // the same text under its own name.
    EXPECT_EQ(card(".nodeset v(1)=1 2=2"), " Error: .nodeset syntax error.\n");
    EXPECT_DOUBLE_EQ(node("1")->nodeset, 1);  // the pair before the fault is set
}

TEST_F(DotCards, Messages)
{
    struct Case {
        const char *card;
        const char *message;
    };
    // Covers syntax faults, obsolete cards and unknown ones, each compared with the whole text. A
    // start frequency of 0 is refused as an illegal value on the .ac card, and .model gives no
    // message because it is a valid dot card.
    const Case cases[] = {
        {".noise i(out) vin dec 10 1 1k", "bad syntax [.noise v(OUT) SRC {DEC OCT LIN} NP FSTART FSTOP <PTSPRSUM>]\n"},
        {".sens v out", "Syntax error: '(' expected after 'v'\n"},
        {".sens x(out)", "Syntax error: voltage or current expected.\n"},
        {".tf x(out) vin", "Syntax error: voltage or current expected.\n"},
        {".sens v(out) tran", "Syntax error: 'ac' or 'dc' expected.\n"},
        {".ic 1=5", " Error: .ic syntax error.\n"},
        {".width out=80", " Warning: obsolete control card - ignored \n"},
        {".print tran v(1)", " Warning: obsolete control card - ignored \n"},
        {".plot tran v(1)", " Warning: obsolete control card - ignored \n"},
        {".four 1k v(1)", "Use fourier command to obtain fourier analysis\n"},
        {".fourier 1k v(1)", "Use fourier command to obtain fourier analysis\n"},
        {".temp 27", " Warning: .TEMP card obsolete - use .options TEMP and TNOM\n"},
        {".subckt amp 1 2", " Warning: Subcircuits not yet implemented - ignored \n"},
        {".ends", " Warning: Subcircuits not yet implemented - ignored \n"},
        {".frobnicate", " unimplemented control card - error \n"},
        {".ac dec 10 0 1k", "Error, Parameter value is illegal\n\t       Possible parenthesis mismatch\n"},
        {".model m r", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(card(c.card), c.message) << c.card;
    vtmem_free(&ckt_pending_message);  // the frequency refusal leaves its message pending
}

// With its analysis hidden, a card must get the message for that analysis and leave the task
// without jobs.
TEST_F(DotCards, UnsupportedAnalyses)
{
    struct Case {
        const char *card;
        int type;
        const char *message;
    };
    const Case cases[] = {
        {".op", AN_DCOP, "DC operating point analysis unsupported\n"},
        {".ac dec 10 1 1k", AN_AC, "AC small signal analysis unsupported\n"},
        {".dc v1 0 1 0.1", AN_DCTRANSFER, "DC transfer curve analysis unsupported\n"},
        {".tran 1n 10n", AN_TRAN, "Transient analysis unsupported\n"},
        {".disto dec 10 1 1k", AN_DISTO, "Small signal distortion analysis unsupported\n"},
        {".noise v(1) v1 dec 10 1 1k", AN_NOISE, "Noise analysis unsupported\n"},
        {".pz 1 0 2 0 vol pol", AN_PZ, "pole-zero analysis unsupported\n"},
        {".sens v(1)", AN_SENS, "Sensitivity unsupported.\n"},
        {".tf v(1) v1", AN_TF, "DC Transfer function analysis unsupported\n"},
        {".options reltol=1e-4", AN_OPTIONS, "errr:  analysis options table not found\n"},
    };
    for (const Case &c : cases) {
        // Declared inside the loop so that the name is restored at the end of each pass, before
        // the next row hides another record.
        Renamed gone(c.type);
        EXPECT_EQ(card(c.card), c.message) << c.card;
        EXPECT_EQ(task->jobs, nullptr) << c.card;
    }

    const ParmRow *rows = ckt_simulator.nodeParms;
    int count = ckt_simulator.numNodeParms;
    // A count of 0 makes the table of node parameters look empty, so ic and nodeset are not found.
    // The checks up to the restore do not end the test on failure, so the global table is put back
    // in either case.
    ckt_simulator.numNodeParms = 0;
    EXPECT_EQ(card(".ic v(1)=1"), "ic unknown to simulator. \n");
    EXPECT_EQ(card(".nodeset v(1)=1"), "nodeset unknown to simulator. \n");
    ckt_simulator.nodeParms = rows;
    ckt_simulator.numNodeParms = count;
}

// The spellings .options, .opt and .option all work, and the values go straight to the task's
// fields. A temperature given as 50 is stored with the Celsius offset added.
TEST_F(DotCards, OptionCardsReachTheOptionsJob)
{
    EXPECT_EQ(card(".options reltol=1e-4 itl1=200 noopiter temp=50 method=gear"), "");
    EXPECT_DOUBLE_EQ(task->reltol, 1e-4);
    EXPECT_EQ(task->dcMaxIter, 200);
    EXPECT_TRUE(task->optBits & TOPT_NOOPITER);
    EXPECT_DOUBLE_EQ(task->temperature, 50 + CKT_CELSIUS_OFFSET);
    EXPECT_EQ(task->method, 2);

    // The warning about acct does not end the card: abstol after it is still set.
    EXPECT_EQ(card(".opt acct abstol=1p"), " Warning: acct not yet implemented - ignored \n");
    EXPECT_DOUBLE_EQ(task->abstol, 1e-12);
    // The unknown name and its value are refused as two separate words, bogus and then 3, which
    // gives the message twice. Parsing goes on, so gmin is still set.
    EXPECT_EQ(card(".option bogus=3 gmin=1e-9"),
              " Error: unknown option - ignored\n\n Error: unknown option - ignored\n");
    EXPECT_DOUBLE_EQ(task->gmin, 1e-9);
    EXPECT_EQ(card(".options method=euler"), "Warning:  can't set optione method\n");
    EXPECT_EQ(card(".options totiter=5"), " Error: unknown option - ignored\n\n Error: unknown option - ignored\n");
}

TEST_F(DotCards, RemoveByValueAndCopyTask)
{
    build("t\n.op\n.tran 1n 10n\n.ac dec 1 1 10\n.op\n");
    inp_remove_by_value(ckt, task, AN_DCOP, -1);  // keep only the operating points
    int count = 0;
    for (AnalysisJob *j = task->jobs; j; j = j->next, count++)
        EXPECT_EQ(j->type, AN_DCOP);
    EXPECT_EQ(count, 2);
    // With 0 as the last argument the jobs of the given type are the ones removed, the reverse of
    // -1, and the two left from before disappear.
    inp_remove_by_value(ckt, task, AN_DCOP, 0);
    EXPECT_EQ(task->jobs, nullptr);

    Task *other = nullptr;
    char *name = dup_string("other");
    inp_insert_name(&name, tables);
    ASSERT_EQ(ckt_simulator.newTask(ckt, &other, name), OK);
    // Both values are set by hand just before the copy, so finding them in the other task shows
    // that they were carried over.
    task->reltol = 0.5;
    task->ole = 3;
    inp_copy_task(task, other);
    EXPECT_DOUBLE_EQ(other->reltol, 0.5);
    EXPECT_EQ(other->ole, 3);
    // The copy takes the settings but leaves the target its own name.
    EXPECT_EQ(other->name, name);
    ckt_simulator.deleteTask(ckt, other);

    // Three refusals with the same code: an unknown parameter name, an analysis number beyond the
    // table, and a null name.
    ParmValue value = {};
    EXPECT_EQ(inp_set_analysis_param(ckt, AN_TRAN, nullptr, "nosuch", &value), E_BADPARM);
    EXPECT_EQ(inp_set_analysis_param(ckt, 99, nullptr, "tstop", &value), E_BADPARM);
    EXPECT_EQ(inp_set_analysis_param(ckt, AN_TRAN, nullptr, nullptr, &value), E_BADPARM);
}

// Every analysis with a card keyword is parsed by its own row: the card makes a job of that
// analysis under the job name its record gives, whatever its fields say.
TEST_F(DotCards, EveryAnalysisCardMakesItsJob)
{
    int cards = 0;
    for (int type = 0; type < CKT_ANALYSIS_COUNT; type++) {
        const AnalysisType *a = ckt_analyses[type];
        if (!a->card)
            continue;
        cards++;
        std::string text = std::string(".") + a->card;
        // The card has no arguments, so an analysis may well complain about missing values; what
        // is ruled out is that the keyword itself is unknown.
        EXPECT_NE(card(text), " unimplemented control card - error \n") << text;
        ASSERT_NE(task->jobs, nullptr) << text;
        // The head of the list is the job this card has just made, even if earlier ones are behind
        // it.
        EXPECT_EQ(task->jobs->type, type) << text;
        EXPECT_STREQ((const char *)task->jobs->name, a->jobName) << text;
    }
    // Guards the loop itself: if another record lost its keyword, it would be skipped silently and
    // the count would fall short.
    EXPECT_EQ(cards, CKT_ANALYSIS_COUNT - 1);  // all but the options
}
