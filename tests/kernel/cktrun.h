// The task fixture: one circuit of a fake two-terminal type, with every analysis's run replaced
// by a recording one, so that the order and results of the jobs a task runs can be read back.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/feback.h"
#include "tests/kernel/cktfake.h"

inline std::vector<std::string> runs;  // "TRAN:1" = analysis name and restart flag
inline int sens_mode_seen = -1;
inline ErrorCode next_result = OK;
inline double run_time = -1;  // the time a run leaves the circuit at; -1 leaves it alone

inline ErrorCode record_run(SimCircuit *ckt, int restart)
{
    if (run_time >= 0)
        ckt->time = run_time;
    runs.push_back(std::string(ckt_analyses[ckt->curJob->type]->name) + ":" + std::to_string(restart));
    sens_mode_seen = sens_get_mode();
    return next_result;
}

inline ErrorCode refuse_setup(SimCircuit *, AnalysisJob *)
{
    return E_PARMVAL;
}

struct RunTest : ::testing::Test {
    FakeTypes types;
    SimCircuit *ckt = nullptr;
    Task *task = nullptr;
    AnalysisType saved[CKT_ANALYSIS_COUNT];
    CircuitNode *n1 = nullptr, *n2 = nullptr;
    Instance *r1 = nullptr;

    void SetUp() override
    {
        for (int i = 0; i < CKT_ANALYSIS_COUNT; i++) {
            saved[i] = *ckt_analyses[i];
            if (i > 0) {
                ckt_analyses[i]->run = record_run;
                ckt_analyses[i]->setup = nullptr;  // the jobs here carry no parameters
            }
        }
        runs.clear();
        next_result = OK;
        run_time = -1;
        ASSERT_EQ(CKTinit(&ckt), OK);
        ASSERT_EQ(newTask(ckt, &task, uid("t")), OK);
        newNode(ckt, &n1, uid("1"));
        newNode(ckt, &n2, uid("2"));
        Model *m = nullptr;
        newModel(ckt, types.index[0], &m, uid("m"));
        newInstance(ckt, m, &r1, uid("r1"));
        bindNode(ckt, r1, 1, n1);
        bindNode(ckt, r1, 2, n2);
    }
    void TearDown() override
    {
        for (int i = 0; i < CKT_ANALYSIS_COUNT; i++)
            *ckt_analyses[i] = saved[i];
        deleteTask(ckt, task);
        deleteCircuit(ckt);
        sens_set_mode(0);
    }
    AnalysisJob *job(int type, const char *name)
    {
        AnalysisJob *j = nullptr;
        EXPECT_EQ(createAnalysis(ckt, type, uid(name), &j, task), OK);
        return j;
    }
};
