// Running a task: options copied into the circuit, set-up and its undoing, the temperature and
// initial-condition passes, and the jobs run in table order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "kernel/feback.h"
#include "tests/kernel/cktrun.h"

namespace {

// Adds jobs to a task and runs them with doAnalyses, checking what runs, in which order, and what
// is set up around it. Jobs go by position in the analysis table and not by creation, so AC comes
// before DCOP and both transients come last. One device set-up and one temperature pass serve the
// four jobs. An entry in runs is the analysis name and the restart argument. Later tests call
// ckt_setup, ckt_unsetup and ckt_ic directly.
TEST_F(RunTest, JobsRunInTableOrder)
{
    job(AN_TRAN, "tran");
    job(AN_AC, "ac");
    job(AN_DCOP, "op");
    job(AN_TRAN, "tran2");
    EXPECT_EQ(doAnalyses(ckt, 1, task), OK);
    EXPECT_EQ(runs, (std::vector<std::string>{"AC:1", "DCOP:1", "TRAN:1", "TRAN:1"}));
    EXPECT_EQ(fake_log.setups, 1);
    EXPECT_EQ(fake_log.temps, 1);
    EXPECT_EQ(fake_log.unsetups, 0);  // nothing was set up before
    // The total is the difference between two successive readings, hence exactly 1.
    EXPECT_DOUBLE_EQ(ckt->stats->totalTime, 1.0);  // the recording clock ticks once per reading
}

TEST_F(RunTest, AnErrorEndsTheRun)
{
    job(AN_TRAN, "tran");
    job(AN_AC, "ac");
    // AC comes first in the table, so it gets this result and the transient is not reached.
    next_result = E_ITERLIM;
    EXPECT_EQ(doAnalyses(ckt, 1, task), E_ITERLIM);
    EXPECT_EQ(runs, (std::vector<std::string>{"AC:1"}));
    runs.clear();
    next_result = E_PAUSE;
    // A pause ends the loop just as an error does, and its code is passed on to the caller.
    EXPECT_EQ(doAnalyses(ckt, 0, task), E_PAUSE);
    EXPECT_EQ(runs, (std::vector<std::string>{"AC:0"}));
}

TEST_F(RunTest, AJobItsSetUpRefusesIsNotRun)
{
    ckt_analyses[AN_TRAN]->setup = refuse_setup;
    job(AN_TRAN, "tran");
    job(AN_NOISE, "noise");
    EXPECT_EQ(doAnalyses(ckt, 1, task), E_PARMVAL);
    EXPECT_TRUE(runs.empty());
    // The current job is already the refused one, so a message built from curJob names the right
    // analysis.
    EXPECT_EQ(ckt->curJob->type, AN_TRAN);
}

// The windows hear of every job run once at its beginning and once at its end, with the
// analysis's index, and of the points its analysis reports in between.
TEST_F(RunTest, TheWindowsHearOfEachJobOnce)
{
    // The lambdas below become plain function pointers and cannot capture, so the list is static.
    // It outlives the test body and has to be cleared first.
    static std::vector<std::string> heard;
    heard.clear();
    // The services are global; they are put back once both runs are over.
    ShellServices kept = shell_services;
    shell_services.jobBegins = [](int index) { heard.push_back("begins " + std::to_string(index)); };
    shell_services.jobPoint = [](int index, const char *stage) {
        heard.push_back("point " + std::to_string(index) + (stage ? std::string(" ") + stage : ""));
    };
    shell_services.jobEnds = [](int index, int error) {
        heard.push_back("ends " + std::to_string(index) + " " + std::to_string(error));
    };
    // AC gets its own run here, which returns OK, so next_result affects the transient alone.
    ckt_analyses[AN_AC]->run = [](SimCircuit *c, int) -> ErrorCode {
        ckt_job_point(c, nullptr);
        ckt_job_point(c, "...stage");
        return OK;
    };
    ckt_analyses[AN_NOISE]->setup = refuse_setup;
    job(AN_TRAN, "tran");
    job(AN_AC, "ac");
    next_result = E_NODEV;
    EXPECT_EQ(doAnalyses(ckt, 1, task), E_NODEV);
    job(AN_NOISE, "noise");  // refused by its set-up: never begins
    next_result = OK;
    EXPECT_EQ(doAnalyses(ckt, 1, task), E_PARMVAL);
    shell_services = kept;
    // AC has index 1 and the transient 4. In the first run the transient ends with E_NODEV,
    // printed as 3; in the second both end with 0, and the refused noise job adds nothing.
    const std::vector<std::string> expected = {
        "begins 1", "point 1", "point 1 ...stage", "ends 1 0", "begins 4", "ends 4 3",
        "begins 1", "point 1", "point 1 ...stage", "ends 1 0", "begins 4", "ends 4 0",
    };
    EXPECT_EQ(heard, expected);
}

TEST_F(RunTest, RestartAndResume)
{
    job(AN_TRAN, "tran");
    ASSERT_EQ(doAnalyses(ckt, 1, task), OK);
    // These values stand for a run in progress: a resume must keep the time, a restart must zero
    // both.
    ckt->time = 5e-6;
    ckt->delta = 1e-9;
    double *states = ckt->states[0];
    EXPECT_EQ(doAnalyses(ckt, 0, task), OK);
    EXPECT_EQ(ckt->time, 5e-6);
    // The same address shows that the resume kept the state vectors of the first set-up.
    EXPECT_EQ(ckt->states[0], states);
    EXPECT_EQ(fake_log.setups, 1);
    EXPECT_EQ(doAnalyses(ckt, 1, task), OK);
    EXPECT_EQ(ckt->time, 0);
    EXPECT_EQ(ckt->delta, 0);
    EXPECT_EQ(fake_log.setups, 2);
    EXPECT_EQ(fake_log.unsetups, 1);
    // The resume adds no entry. The restart undoes the old set-up before making the new one, and
    // the temperature pass follows.
    EXPECT_EQ(fake_log.order, (std::vector<std::string>{"setup", "temp", "unsetup", "setup", "temp"}));
    EXPECT_EQ(runs, (std::vector<std::string>{"TRAN:1", "TRAN:0", "TRAN:1"}));
}

TEST_F(RunTest, OptionsAreCopiedIntoTheCircuit)
{
    task->gmin = 1e-9;
    task->reltol = 1e-4;
    task->maxOrder = 5;
    task->method = 2;
    task->temperature = 350;
    task->tranMaxIter = 44;
    task->defaultMosAS = 1e-10;
    task->minStep = 1e-11;
    task->ranTime = 0.25;
    task->optBits = TOPT_OLDLIMIT | TOPT_TRYTOCOMPACT;
    task->optBits2 = TOPT2_KEEPOPINFO;
    // A negative minimum break raises ckt_min_break_flag and reaches the circuit as 0; a plain 0,
    // tried below, leaves the flag down.
    task->minBreak = -1;
    // The trouble node and CKF_NOOPITER are left over from before: the run must clear them, not
    // merge them with the new options.
    ckt->troubleNode = 3;
    ckt->flags |= CKF_NOOPITER;
    EXPECT_EQ(doAnalyses(ckt, 1, task), OK);
    EXPECT_DOUBLE_EQ(ckt->gmin, 1e-9);
    EXPECT_DOUBLE_EQ(ckt->reltol, 1e-4);
    EXPECT_EQ(ckt->maxOrder, 5);
    EXPECT_EQ(ckt->method, 2);
    EXPECT_DOUBLE_EQ(ckt->temperature, 350);
    // The thermal voltage is recomputed from the copied temperature, about 0.03016 V at 350 K.
    EXPECT_DOUBLE_EQ(ckt->vt, 350 * 8.617086918058125e-05);
    EXPECT_EQ(ckt->tranMaxIter, 44);
    EXPECT_DOUBLE_EQ(ckt->defaultMosAS, 1e-10);
    EXPECT_DOUBLE_EQ(ckt->minStep, 1e-11);
    EXPECT_DOUBLE_EQ(ckt->ranTime, 0.25);
    EXPECT_EQ(ckt->flags & (CKF_OLDLIMIT | CKF_NOOPITER), CKF_OLDLIMIT);
    EXPECT_EQ(ckt->flags2, CKF2_TRYTOCOMPACT | CKF2_KEEPOPINFO);
    EXPECT_EQ(ckt->minBreak, 0);
    EXPECT_EQ(ckt_min_break_flag, 1);
    EXPECT_EQ(ckt->troubleNode, 0);
    for (int i = 0; i < 7; i++)  // maximum order 5: seven state vectors
        EXPECT_NE(ckt->states[i], nullptr) << i;
    EXPECT_EQ(ckt->states[7], nullptr);

    task->minBreak = 0;
    task->maxOrder = 2;
    EXPECT_EQ(doAnalyses(ckt, 1, task), OK);
    EXPECT_EQ(ckt_min_break_flag, 0);
    // Order 2 needs 2 + 2 = 4 vectors, indices 0 to 3.
    for (int i = 4; i < 8; i++)  // back to order 2: the extra vectors are gone
        EXPECT_EQ(ckt->states[i], nullptr) << i;
}

TEST_F(RunTest, MostRecentSensJobSetsUpInSensitivityMode)
{
    job(AN_AC, "ac");
    job(AN_SENS, "sens");
    int modeAtSetup = -1;
    // The replacement cannot capture, so it borrows the set-up counter to carry the mode out of
    // the call.
    types.types[0].setup = [](SparseMatrix *, Model *, SimCircuit *, int *) -> ErrorCode {
        fake_log.setups = sens_get_mode();
        return OK;
    };
    EXPECT_EQ(doAnalyses(ckt, 1, task), OK);
    modeAtSetup = fake_log.setups;
    EXPECT_EQ(modeAtSetup, 1);
    EXPECT_EQ(runs, (std::vector<std::string>{"AC:1", "SENS:1"}));
    EXPECT_EQ(sens_mode_seen, 1);
}

TEST_F(RunTest, SensitivitySetUpKeepsTheMatrix)
{
    ASSERT_EQ(ckt_setup(ckt), OK);
    SparseMatrix *matrix = ckt->matrix;
    // The mode is global and must be put back at the end, or the next test's ckt_unsetup would
    // free nothing.
    sens_set_mode(1);
    EXPECT_EQ(ckt_unsetup(ckt), OK);  // frees nothing
    EXPECT_EQ(ckt->matrix, matrix);
    EXPECT_EQ(fake_log.unsetups, 0);
    EXPECT_EQ(ckt_setup(ckt), OK);
    EXPECT_EQ(ckt->matrix, matrix);
    EXPECT_EQ(ckt->flags & CKF_SETUP, 0u);
    EXPECT_EQ(fake_log.setups, 2);
    sens_set_mode(0);
}

TEST_F(RunTest, SetUpAndUnsetUp)
{
    ASSERT_EQ(ckt_setup(ckt), OK);
    EXPECT_NE(ckt->flags & CKF_SETUP, 0u);
    EXPECT_EQ(ckt->stateCount, 2);
    EXPECT_EQ(r1->stateOffset, 0);
    for (int i = 0; i < 4; i++)
        EXPECT_NE(ckt->states[i], nullptr);
    EXPECT_EQ(ckt->states[4], nullptr);
    EXPECT_NE(ckt->rhs, nullptr);
    // While CKF_SETUP stands, a second call returns E_NOCHANGE and leaves the devices alone.
    EXPECT_EQ(ckt_setup(ckt), E_NOCHANGE);
    EXPECT_EQ(fake_log.setups, 1);

    ASSERT_EQ(ckt_unsetup(ckt), OK);
    EXPECT_EQ(ckt->flags & CKF_SETUP, 0u);
    EXPECT_EQ(ckt->matrix, nullptr);
    EXPECT_EQ(ckt->states[0], nullptr);
    EXPECT_EQ(fake_log.unsetups, 1);
    EXPECT_EQ(ckt_unsetup(ckt), OK);  // nothing set up: nothing called
    EXPECT_EQ(fake_log.unsetups, 1);
    // set up again on a fresh matrix; the old vectors are not leaked
    ASSERT_EQ(ckt_setup(ckt), OK);
    EXPECT_NE(ckt->matrix, nullptr);
}

TEST_F(RunTest, SetUpErrorStopsTheRun)
{
    fake_log.setupResult = E_NOMEM;
    job(AN_TRAN, "tran");
    EXPECT_EQ(doAnalyses(ckt, 1, task), E_NOMEM);
    EXPECT_TRUE(runs.empty());
    // The temperature pass comes after set-up and is not reached.
    EXPECT_EQ(fake_log.temps, 0);
}

TEST_F(RunTest, ShuntListHoldsEveryVoltageNodeButGround)
{
    CircuitNode *branch = nullptr;
    ckt_make_branch(ckt, &branch, uid("v1"), "branch");
    // The switch must be on before ckt_setup, which builds the list. It holds the diagonal
    // elements of nodes 1 and 2; the branch is a current unknown and is left out.
    ckt->enh->shuntOn = 1;
    ASSERT_EQ(ckt_setup(ckt), OK);
    ASSERT_EQ(ckt->enh->shuntCount, 2);
    EXPECT_EQ(ckt->enh->shuntList[0], smp_element(ckt->matrix, 1, 1));
    EXPECT_EQ(ckt->enh->shuntList[1], smp_element(ckt->matrix, 2, 2));
}

TEST_F(RunTest, InitialConditionsPass)
{
    ASSERT_EQ(ckt_setup(ckt), OK);
    ParmValue v = {};
    v.rValue = 1.5;
    setNodeParm(ckt, n1, 1, &v);  // nodeset
    v.rValue = 2.5;
    setNodeParm(ckt, n2, 1, &v);
    v.rValue = -0.5;
    setNodeParm(ckt, n2, 2, &v);  // the initial condition replaces the nodeset value
    // A stale value, to show that ckt_ic overwrites the right-hand side.
    ckt->rhs[1] = 99;
    ASSERT_EQ(ckt_ic(ckt), OK);
    EXPECT_EQ(ckt->rhs[0], 0);
    EXPECT_EQ(ckt->rhs[1], 1.5);
    EXPECT_EQ(ckt->rhs[2], -0.5);
    EXPECT_NE(ckt->flags & CKF_NODESETS, 0u);
    EXPECT_EQ(n1->diagonal, smp_element(ckt->matrix, 1, 1));
    EXPECT_EQ(fake_log.setics, 0);
    ckt->mode |= MODE_UIC;
    // Without MODE_UIC the devices were not asked for their initial conditions; with it they are
    // asked once.
    ASSERT_EQ(ckt_ic(ckt), OK);
    EXPECT_EQ(fake_log.setics, 1);
}

}  // namespace
