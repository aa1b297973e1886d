// What the output layer reads of the kernel's records, in one place.
#pragma once
#include <cstdint>

struct SimCircuit;
struct AnalysisJob;

const char *out_simulator_version();           // the simulator's version text
int out_job_type(const AnalysisJob *job);      // the job's analysis type number
int out_job_log_sweep(const AnalysisJob *job); // 1: a frequency sweep by decades or octaves
int out_sens_running();                        // nonzero while a sensitivity analysis runs
int out_circuit_size(const SimCircuit *ckt);   // number of equations, ground included
double *out_circuit_solution(const SimCircuit *ckt);  // present solution, entry 0 is ground
int out_event_node_count(const SimCircuit *ckt);       // event-driven nodes, 0 without
const char *out_event_node_name(const SimCircuit *ckt, int index);
void out_event_node_value(const SimCircuit *ckt, int index, double *value);  // present plot value

struct CircuitNode;
struct ParmValue;

// The current loaded circuit (its simulator circuit, and its name through *name), or none.
SimCircuit *out_current_circuit(const char **name);
// Interning in the current circuit's symbol tables; without them the output layer keeps a
// table of its own, so equal names still give one pointer.
int out_insert_name(char **name);
int out_insert_node(SimCircuit *ckt, char **name, CircuitNode **node);
int out_remove_name(char *name);
int out_remove_term(char *name);
int out_ask_inst_param(const char *keyword, ParmValue *value, SimCircuit *ckt, int *type, char *instName,
                       void **instance, ParmValue *select);
