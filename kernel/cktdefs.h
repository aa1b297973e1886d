// The kernel's circuit records (circuit, nodes, model and instance heads, tasks, analysis jobs and
// analysis records) and the kernel routines that work on them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/errcode.h"
#include "base/vtmem.h"
#include "kernel/devdefs.h"

struct EvtCktState;
struct NameIndex;
struct RunDescriptor;

// Identifiers are the front end's interned names (texts), compared as pointers.

// ---- mode word ----
enum : uint32_t {
    MODE_TRAN = 0x1,
    MODE_AC = 0x2,
    MODE_DCOP = 0x10,
    MODE_TRANOP = 0x20,
    MODE_DCTRANCURVE = 0x40,
    MODE_DC = 0x70,
    MODE_INITFLOAT = 0x100,
    MODE_INITJCT = 0x200,
    MODE_INITFIX = 0x400,
    MODE_INITSMSIG = 0x800,
    MODE_INITTRAN = 0x1000,
    MODE_INITPRED = 0x2000,
    MODE_INIT = 0x3f00,
    MODE_TRANOP_ACTIVE = 0x4000,  // the transient's operating point is being found
    MODE_UIC = 0x10000,
};

// ---- running-analysis word ----
enum : uint32_t {
    RUN_DCOP = 1,
    RUN_DCTRANCURVE = 2,
    RUN_AC = 4,
    RUN_TRAN = 8,
};

// ---- solver state word ----
enum : uint32_t {
    SOLVER_REORDER = 0x1,
    SOLVER_UNINIT = 0x4,           // solution vectors not yet allocated
    SOLVER_REORDER_COMPLEX = 0x10,
    SOLVER_PREORDERED = 0x100,
    SOLVER_REORDER_PZ = 0x200,
};

// ---- circuit flags words ----
enum : uint32_t {
    CKF_NODESETS = 0x1,   // nodesets or initial conditions present
    CKF_OLDLIMIT = 0x2,
    CKF_NOOPITER = 0x4,
    CKF_SETUP = 0x8,
    CKF_STEP_FAILED = 0x10,  // the time step's Newton iteration failed once
    CKF_STEP_RETRY = 0x20,   // and again: the step is tried once more
    CKF2_TRYTOCOMPACT = 0x1,
    CKF2_BADMOS3 = 0x2,
    CKF2_KEEPOPINFO = 0x4,
};

// ---- task option bits ----
enum : uint32_t {
    TOPT_OLDLIMIT = 0x1,
    TOPT_NOOPITER = 0x2,
    TOPT_TRYTOCOMPACT = 0x4,
    TOPT2_BADMOS3 = 0x1,
    TOPT2_KEEPOPINFO = 0x2,
};

// ---- node types and flags ----
enum : int32_t {
    NODE_VOLTAGE = 3,
    NODE_CURRENT = 4,
};
enum : uint32_t {
    NODEF_IC = 0x1,
    NODEF_NODESET = 0x2,
};

// Identifier kinds handed to newUid and deleteUid.
enum : int32_t {
    UID_ANALYSIS = 1,
    UID_TASK = 2,
    UID_INSTANCE = 4,
    UID_MODEL = 8,
    UID_SIGNAL = 16,
    UID_OTHER = 32,
};

constexpr int CKT_MAX_STATES = 8;       // state vectors: enough for order 6 (order + 2)
constexpr int CKT_MAX_ORDER = 6;        // highest order the integration routines accept
constexpr int CKT_MAX_TERMINALS = 5;
constexpr double CKT_CELSIUS_OFFSET = 273.15;
constexpr double CKT_K_OVER_Q = 8.617086918058125e-05;

struct SimStats {
    int32_t totalIter;
    int32_t tranIter;
    int32_t pointStartIter;  // total iterations at the start of the present time point
    int32_t tranPoints;
    int32_t acceptedPoints;
    int32_t rejectedPoints;
    double totalTime;
    double tranTime;
    double loadTime;
    double factorTime;
    double solveTime;
    double reorderTime;
    double tranFactorTime;
    double tranSolveTime;
};

// Convergence aids; code models read it through the circuit.
struct EnhCktData {
    double huge1;            // 1e30 at creation
    double huge2;            // 1e30 at creation
    double rampTime;         // "ramptime"
    int32_t word;
    int32_t reportSwitch;    // code-model convergence reports
    int32_t convLimit;       // "convlimit", "convabsstep", "convstep"
    double absStepLimit;     // "convabsstep"
    double fracStepLimit;    // "convstep"
    int32_t shuntOn;         // "rshunt"
    double shuntConductance;
    int32_t shuntCount;
    double **shuntList;      // diagonal elements of every voltage node but ground
};

struct CircuitNode {
    void *name;
    int32_t type;            // NODE_VOLTAGE or NODE_CURRENT
    int32_t number;          // equation number; ground is 0
    int32_t reserved1;
    double ic;
    double nodeset;
    double *diagonal;        // element (number, number), taken when an ic or nodeset is applied
    CircuitNode *next;
    uint32_t flags;          // NODEF_IC, NODEF_NODESET
    int32_t reserved2[3];
};

// Every device type's model record begins with this head.
struct Model {
    int32_t type;            // device type number
    Model *next;             // next model of the same type
    Instance *instances;
    void *name;
};

// Every device type's instance record begins with this head.
struct Instance {
    Model *model;
    Instance *next;          // next instance of the same model
    void *name;
    int32_t stateOffset;     // first slot in the state vectors
    int32_t nodes[CKT_MAX_TERMINALS];  // equation number per terminal, in terminal order
};

// Every analysis job begins with this head.
struct AnalysisJob {
    int32_t type;            // index into ckt_analyses
    AnalysisJob *next;       // next job of the task
    void *name;
};

// A run's options; the task is its own options job (type 0).
struct Task {
    AnalysisJob head;
    AnalysisJob *jobs;
    void *name;
    int32_t reserved1;
    double temperature;      // kelvin
    double nominalTemp;      // kelvin
    int32_t maxOrder;
    int32_t method;
    int32_t reserved2;
    int32_t bypass;
    int32_t dcMaxIter;
    int32_t dcTrcvMaxIter;
    int32_t tranMaxIter;
    int32_t srcSteps;
    int32_t gminSteps;
    int32_t reserved3;
    double minBreak;         // -1: not given
    double abstol;
    double pivotAbsTol;
    double pivotRelTol;
    double reltol;
    double chgtol;
    double voltTol;
    double gmin;
    double delMin;           // minimum time step; no option sets it
    double trtol;
    double defaultMosL;
    double defaultMosW;
    double defaultMosAD;
    double defaultMosAS;
    uint32_t optBits;        // TOPT_*
    int32_t interpOrder;
    double iscale;
    double vscale;
    double logscale;
    double lone;
    double lzero;
    double lthresh;
    int32_t altInit;
    double ranTime;
    uint32_t optBits2;       // TOPT2_*
    int32_t reserved4;
    double minStep;
    int32_t multithread;
    int32_t ole;
};

struct SimCircuit {
    Model **modelLists;      // one head per device type known at creation, plus one
    SimStats *stats;
    double *states[CKT_MAX_STATES];
    double time;             // during a DC sweep: the present value of the first swept source
    double delta;
    double oldDelta[7];      // oldDelta[0] is the step being taken
    double temperature;      // kelvin
    double nominalTemp;      // kelvin
    double vt;               // thermal voltage
    double integCoeff[7];
    double predCoeff[7];
    int32_t order;
    int32_t maxOrder;
    int32_t method;          // 1 trapezoidal, 2 Gear
    SparseMatrix *matrix;
    uint32_t solverState;    // SOLVER_*
    double *rhs;
    double *rhsOld;
    double *rhsSpare;
    double *irhs;
    double *irhsOld;
    double *irhsSpare;
    double *predicted;
    double *savedSol[8];     // accepted solutions, savedSol[0] the latest
    int32_t eqCount;         // equations including ground; the next node gets this number
    uint32_t runningAnalysis;  // RUN_*
    CircuitNode *nodes;
    CircuitNode *lastNode;
    int32_t stateCount;
    uint32_t mode;           // MODE_*
    int32_t bypass;
    int32_t dcMaxIter;
    int32_t dcTrcvMaxIter;
    int32_t tranMaxIter;
    int32_t breakCount;
    int32_t atBreak;         // the present step was cut to land on a breakpoint
    double savedDelta;
    double minBreak;
    double *breaks;          // ascending breakpoint times
    double abstol;
    double pivotAbsTol;
    double pivotRelTol;
    double reltol;
    double chgtol;
    double voltTol;
    double gmin;
    double delMin;           // minimum time step
    double trtol;
    double finalTime;
    double step;
    double maxStep;
    double initTime;
    double omega;
    double srcFact;
    double diagGmin;         // gmin-stepping conductance
    int32_t srcSteps;
    int32_t gminSteps;
    int32_t noncon;
    double defaultMosL;
    double defaultMosW;
    double defaultMosAD;
    double defaultMosAS;
    uint32_t flags;          // CKF_*
    AnalysisJob *curJob;
    double *timePoints;
    double *timePointSpare;
    int32_t timePointCapacity;
    int32_t timeIndex;       // last stored point, -1 when none
    int32_t timePointGrowth;
    uint32_t flags2;         // CKF2_*
    int32_t troubleNode;
    Instance *troubleElt;
    int32_t troubleSeen;     // a Newton solve gave up since the analyses began
    int32_t altInit;
    double ranTime;
    double minStep;          // minimum output spacing
    double lastOutputTime;
    int32_t multithread;
    EvtCktState *evt;
    EnhCktData *enh;
    int32_t partitionFlag;   // never set: the solve always runs
    int32_t typeCount;       // device types the model-list array covers
    int32_t reserved[6];
    NameIndex *nameIndex;    // the models and instances made, by owner and name
};

#if defined(_WIN32)
// Code models reach these records; their 32-bit layout is fixed.
static_assert(sizeof(void *) != 4 || (sizeof(Model) == 16 && offsetof(Instance, stateOffset) == 12 &&
                                      offsetof(Instance, nodes) == 16 && sizeof(AnalysisJob) == 12),
              "model, instance and job heads keep their 32-bit layout");
static_assert(sizeof(void *) != 4 || (offsetof(CircuitNode, ic) == 16 && offsetof(CircuitNode, diagonal) == 32 &&
                                      offsetof(CircuitNode, flags) == 40),
              "CircuitNode keeps its 32-bit layout");
static_assert(sizeof(void *) != 4 || (offsetof(EnhCktData, reportSwitch) == 28 &&
                                      offsetof(EnhCktData, absStepLimit) == 40 &&
                                      offsetof(EnhCktData, shuntList) == 76),
              "EnhCktData keeps its 32-bit layout");
static_assert(sizeof(void *) != 4 || offsetof(Task, jobs) == 12, "a task's first five words stay the head");
#endif

// ---- analysis records ----
typedef ErrorCode (*AnalysisParmFn)(SimCircuit *ckt, AnalysisJob *job, int id, ParmValue *value);
typedef ErrorCode (*AnalysisSetupFn)(SimCircuit *ckt, AnalysisJob *job);
typedef ErrorCode (*AnalysisRunFn)(SimCircuit *ckt, int restart);

enum : int32_t {
    DOMAIN_NONE = 0,
    DOMAIN_TIME = 1,
    DOMAIN_FREQUENCY = 2,
    DOMAIN_SWEEP = 3,
};

struct AnalysisType {
    const char *name;
    const char *description;
    int32_t parmCount;
    const ParmRow *parms;
    int32_t jobSize;         // 0 for the options: the job is the task
    int32_t domain;
    int32_t icFlag;          // apply nodesets and initial conditions before the run
    AnalysisParmFn set;
    AnalysisParmFn query;
    AnalysisSetupFn setup;   // may be null
    AnalysisRunFn run;
    // how the rest of the system names and shows it; null or 0 where it has none
    const char *card;        // keyword of its dot card and its run command ("tran")
    const char *jobName;     // the job of its card, whose name its plot takes
    const char *plotType;    // stem of its plots' type names ("tran" gives "tran1")
    const char *const *wholePlots;  // its plots that keep every vector whatever is saved; null-ended
    int32_t letter;          // Simulation Control's radio
    const char *viewLabel;   // label of its live-view tiles; null: it has none
    int32_t nodeValues;      // VALUES_*: what a node's value is while a job of it runs
    int32_t eventPoints;     // its points are event-driven solutions too
};

// An analysis whose plots Simulation Control and the live view follow: it has a radio and its
// points lie along a sweep, in time or in frequency.
inline bool ckt_analysis_followed(const AnalysisType *a)
{
    return a && a->letter && a->domain != DOMAIN_NONE;
}

enum : int32_t {
    VALUES_NONE = 0,
    VALUES_REAL = 1,
    VALUES_COMPLEX = 2,
};

constexpr int CKT_ANALYSIS_COUNT = 10;
enum : int32_t {
    AN_OPTIONS = 0,
    AN_AC = 1,
    AN_DCTRANSFER = 2,
    AN_DCOP = 3,
    AN_TRAN = 4,
    AN_PZ = 5,
    AN_TF = 6,
    AN_DISTO = 7,
    AN_NOISE = 8,
    AN_SENS = 9,
};

// The analysis table, in run order. Records are writable so that an analysis can install its
// routines.
extern AnalysisType *ckt_analyses[CKT_ANALYSIS_COUNT];
extern AnalysisType ckt_an_options, ckt_an_ac, ckt_an_dctransfer, ckt_an_dcop, ckt_an_tran,
    ckt_an_pz, ckt_an_tf, ckt_an_disto, ckt_an_noise, ckt_an_sens;

// An analysis tells the windows that a point of its job is done: its solution is there to be
// read (stage null), or a stage of the job begins under that banner.
void ckt_job_point(SimCircuit *ckt, const char *stage);
// A run routine that refuses its job: 10.
ErrorCode ckt_run_unsupported(SimCircuit *ckt, int restart);
// Stores a sweep frequency; a value of 0 or less gives 11 with the pending message
// "Frequency of 0 is invalid" and stores 1.0.
ErrorCode ckt_set_frequency(double *frequency, double value);

// ---- job records ----
enum : int32_t {
    STEP_DECADE = 1,
    STEP_OCTAVE = 2,
    STEP_LINEAR = 3,
    SENS_STEP_DECADE = 13,
    SENS_STEP_OCTAVE = 14,
    SENS_STEP_LINEAR = 15,
    SENS_STEP_DC = 16,
};

struct ACJob {
    AnalysisJob head;
    double startFreq;
    double stopFreq;
    double freqDelta;        // computed by the run
    double savedFreq;        // 0 unless a sweep paused
    int32_t stepType;
    int32_t numSteps;
};

struct DCTJob {
    AnalysisJob head;
    double start[2];
    double stop[2];
    double step[2];
    double saved[2];         // the sources' own DC values, restored at the end
    void *name[2];
    Instance *source[2];
    int32_t type[2];
    int32_t given[2];
    int32_t nesting;         // 0 one level, 1 two levels
    int32_t resumeLevel;     // -1 fresh; the level saved when the sweep paused
};

struct DCOPJob {
    AnalysisJob head;
};

struct TranJob {
    AnalysisJob head;
    double finalTime;
    double step;
    double maxStep;
    double initTime;
    uint32_t modeBits;       // MODE_UIC
    void *run;               // the output run of this job
};

struct PoleZero;

struct PZJob {
    AnalysisJob head;
    int32_t inPos;           // "nodei"
    int32_t inNeg;           // "nodeg"
    int32_t outPos;          // "nodej"
    int32_t outNeg;          // "nodek"
    int32_t inputType;       // 1 voltage, 2 current
    int32_t which;           // 1 poles, 2 zeros, 3 both
    // working fields of the run
    int32_t balanceColumn;
    int32_t solutionColumn;
    int32_t swapCount;
    PoleZero *poles;
    int32_t poleCount;
    PoleZero *zeros;
    int32_t zeroCount;
    double *drive1;
    double *drive2;
};

enum : uint32_t {
    TF_OUT_VOLTAGE = 0x1,
    TF_OUT_CURRENT = 0x2,
    TF_IN_VOLTAGE = 0x4,
    TF_IN_CURRENT = 0x8,
};

struct TFJob {
    AnalysisJob head;
    CircuitNode *outPos;
    CircuitNode *outNeg;
    void *outSrc;            // instance name
    void *inSrc;             // instance name
    char *outName;
    uint32_t flags;          // TF_*
};

struct DistoJob {
    AnalysisJob head;
    double startFreq;
    double stopFreq;
    double freqDelta;        // set by the run
    int32_t stepType;
    int32_t numSteps;
    int32_t f2Wanted;
    int32_t f2InputPresent;
    double f2overf1;
    double omega1;
    double omega2;
    // the circuit's responses (real, imaginary), entry i for equation i
    double *f1Re, *f1Im;
    double *twoF1Re, *twoF1Im;
    double *threeF1Re, *threeF1Im;
    double *f2Re, *f2Im;
    double *sumRe, *sumIm;              // f1 + f2
    double *diffRe, *diffIm;            // f1 - f2
    double *twoF1MinusF2Re, *twoF1MinusF2Im;
    double **results[14];               // per response, one vector per frequency point
};

struct NoiseJob {
    AnalysisJob head;
    char *output;            // output node name
    char *outputRef;         // reference node name; none: ground
    char *input;             // input source name
    double startFreq;
    double stopFreq;
    double freqDelta;
    double savedIndex;       // 0 when not paused
    double savedOutNoise;
    double savedInNoise;
    int32_t stepType;
    int32_t numSteps;
    int32_t ptsPerSum;
};

struct SensJob {
    AnalysisJob head;
    double startFreq;
    double stopFreq;
    int32_t stepType;        // SENS_STEP_*
    int32_t numSteps;
    CircuitNode *outPos;
    CircuitNode *outNeg;
    void *outSrc;            // instance name
    char *outName;
    int32_t outIsVoltage;
    double hidden1;          // id 17
    double hidden2;          // id 18
};

// ---- module state ----
// Engine message that goes with a code of 100 or more: an allocated text the front end prints and
// frees, and the name of the routine that set it (a static text; may stay null).
extern char *ckt_pending_message;
extern const char *ckt_pending_routine;
// Replaces the pending message by a copy of the text.
void ckt_set_pending_message(const char *text);

// Set by doAnalyses when the task's minimum breakpoint spacing is -1; read by the transient.
extern int32_t ckt_min_break_flag;
// Set by doAnalyses when the task's OLE word is nonzero; nothing acts on it.
extern int32_t ckt_ole_switch;

// Physical constants, set by SIMinit.
extern double ckt_k_over_q;
extern double VT;
extern double ckt_root2;
extern double ckt_e;

// ---- nodes and branches ----
ErrorCode ckt_make_volt_node(SimCircuit *ckt, CircuitNode **node, void *baseName, const char *suffix);
ErrorCode ckt_make_branch(SimCircuit *ckt, CircuitNode **node, void *baseName, const char *suffix);
ErrorCode ckt_link_node(SimCircuit *ckt, CircuitNode *node);
ErrorCode ckt_alloc_node(SimCircuit *ckt, CircuitNode **node);
CircuitNode *ckt_find_node(SimCircuit *ckt, int number);
ErrorCode ckt_delete_node(SimCircuit *ckt, int number);
int ckt_find_branch(SimCircuit *ckt, void *name);
ErrorCode ckt_set_inst_param(const char *keyword, ParmValue *value, SimCircuit *ckt, int type,
                             void *unused, Instance **inst);
ErrorCode ckt_set_model_param(const char *keyword, ParmValue *value, SimCircuit *ckt, int type,
                              void *unused, Model **model);

// Frees a block of the allocator when there is one and clears the pointer.
template <typename T> inline void ckt_release(T *&pointer)
{
    if (pointer)
        vtmem_free(&pointer);
}

// Device types the circuit's model lists cover (those registered when it was made).
inline int ckt_type_count(const SimCircuit *ckt)
{
    return ckt->typeCount < DEVcount ? ckt->typeCount : DEVcount;
}

// Forgets the models and instances newModel and newInstance made (not the records themselves).
void ckt_free_name_index(SimCircuit *ckt);

// ---- running a task ----
ErrorCode ckt_setup(SimCircuit *ckt);
// The diagonal elements of every voltage node, where the shunt conductance goes.
ErrorCode ckt_build_shunt_list(SimCircuit *ckt);
ErrorCode ckt_unsetup(SimCircuit *ckt);
ErrorCode ckt_temp(SimCircuit *ckt);
ErrorCode ckt_ic(SimCircuit *ckt);
ErrorCode ckt_reset(SimCircuit *ckt);
int sens_set_mode(int value);
int sens_get_mode();
// Frees the solution vectors (right-hand sides, predictor and saved solutions).
void ckt_free_vectors(SimCircuit *ckt);

// ---- time-step control ----
ErrorCode ckt_integration_coeffs(SimCircuit *ckt);
// ni_integrate_step is in kernel/cktinteg.h, inline where the device loads call it
ErrorCode ckt_trunc_error(int q, SimCircuit *ckt, double *timeStep);
ErrorCode ckt_trunc(SimCircuit *ckt, double *timeStep);
double ckt_trunc_jitter(double x, double y, double z);
ErrorCode ckt_predict(SimCircuit *ckt);
double ckt_extrapolate(SimCircuit *ckt, int index);
// Every state value of the point being computed extrapolated as ckt_extrapolate gives it.
void ckt_extrapolate_states(SimCircuit *ckt);
ErrorCode ckt_set_break(SimCircuit *ckt, double time);
ErrorCode ckt_clear_break(SimCircuit *ckt);
ErrorCode ckt_accept(SimCircuit *ckt);
// From an accept slot: drop the time point before the newest from the time-point list once every
// accept slot of this point has run (those that index the list move their own entries).
void ckt_drop_time_point(SimCircuit *ckt);
ErrorCode ckt_check_sources(SimCircuit *ckt);
// The voltage sources' check that ckt_check_sources runs on each of their model lists; the
// device layer fills it in at start, and until then no list is refused.
extern ErrorCode (*ckt_vsource_check)(Model *models, SimCircuit *ckt);

// The random step variation's generator: 15 bits, 0 to 32767, the same sequence on every build.
constexpr int CKT_RAND_MAX = 32767;
int ckt_rand();
void ckt_srand(uint32_t seed);
