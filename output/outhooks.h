// Front-end services the output layer calls but that other parts of the front end supply.
// Each is a routine pointer that the front end's start-up (or the part that builds the routine)
// sets; while a pointer is null the output layer takes the documented no-op path.
#pragma once
#include <cstdint>
#include <cstdio>

struct SimCircuit;
struct LoadedCircuit;
struct CircuitNode;
struct Variable;
struct Plot;
struct ParmValue;

struct OutputHooks {
    // ft_valiasvalue: the value of a vector alias, or the text itself. Null: no aliases.
    const char *(*valiasValue)(const char *name);
    // Front-end flag: running without the simulator ("@" parameters refused). Null: simulator present.
    int (*noSimulator)();
    // ft_setdebug classes: nonzero while the class (such as "vecdb") is on. Null: all off.
    int (*debugOn)(const char *debugClass);

    // The current loaded circuit: its simulator circuit, and its name through *name.
    // Null: the netlist input's current circuit (ft_curckt).
    SimCircuit *(*currentCircuit)(const char **name);
    // inp_ask_inst_param (keyword, value, circuit, type cache, instance name, instance cache,
    // select). Null: the netlist input's own routine.
    int (*askInstParam)(const char *keyword, ParmValue *value, SimCircuit *ckt, int *type,
                        char *instName, void **instance, ParmValue *select);
    // if_getstat: a new Variable list holding the statistic, or none. Null: none.
    // if_gettranparams: 1 and the current circuit's tran start, stop and step. Null: none.
    int (*tranParams)(LoadedCircuit *circuit, double *tstart, double *tstop, double *tstep);
    Variable *(*getStat)(SimCircuit *ckt, const char *name);

    // Debug list (breakpoints and saves). ft_getsaves; null: no saves. ft_bpcheck; null: go on.
    int (*getSaves)(char ***names);
    int (*bpCheck)(Plot *plot, int count);
    // ft_getrawfile; null: runs build plots.
    int (*getRawfile)(FILE **file, void *unused, int *binary, const char *plotName,
                      const char *analysisName);
    // Incremental plots (gr_iplot_point, gr_iplot_end). Null: none.
    void (*iplotPoint)(Plot *plot);
    void (*iplotEnd)(Plot *plot);

    // The version command on the words of a loaded rawfile's "Command: version" line, taken as
    // they stand (no command separator, redirection or expansion). Null: no check.
    void (*versionCheck)(const char *words);
    // Control levels. Null: none.
    int (*pushControl)();  // 1: too deep, nothing may nest
    void (*popControl)();
    // Point the command interpreter's streams at the program's streams; returns a state that
    // restoreStreams puts back. Null: nothing to redirect.
    void *(*programStreams)();
    void (*restoreStreams)(void *saved);

    // g_start_ticks: the tick count the front end's start-up recorded; OUTseconds counts from it.
    uint32_t startTicks;
};

extern OutputHooks g_output_hooks;

// if_devparmvars, set by the front end's start-up: (circuit, address of the device name,
// parameter name or none, 0) -> a Variable list, or none after its own message.
extern Variable *(*g_if_devparmvars)(SimCircuit *ckt, char **device, const char *param, int index);
