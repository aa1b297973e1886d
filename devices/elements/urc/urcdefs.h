// Instance and model records of the uniform distributed RC line, its parameter ids and routines.
#pragma once
#include <cstdint>

#include "devices/elements/elemdefs.h"
#include "kernel/cktdefs.h"

// The line has no equations of its own: set-up expands it into a graded ladder of resistors and
// capacitors (or diodes) that the kernel then runs like devices from the deck.
struct URCinstance {
    Instance head;        // terminals P1, P2, Ref
    double length;        // metre
    int32_t lumps;        // from the card, or computed by set-up
    uint32_t given;       // URC_GIVEN_*
};

struct URCmodel {
    Model head;
    double k;             // ratio of successive lumps
    double fmax;          // hertz
    double rperl;         // ohm per metre
    double cperl;         // farad per metre
    double isperl;        // ampere per metre; given: the lumps are diodes
    double rsperl;        // ohm per metre
    uint32_t given;       // URC_MOD_GIVEN_*
};

enum : uint32_t {
    URC_GIVEN_LEN = 0x1,
    URC_GIVEN_LUMPS = 0x2,
};

enum : uint32_t {
    URC_MOD_GIVEN_K = 0x1,
    URC_MOD_GIVEN_FMAX = 0x2,
    URC_MOD_GIVEN_RPERL = 0x4,
    URC_MOD_GIVEN_CPERL = 0x8,
    URC_MOD_GIVEN_ISPERL = 0x10,
    URC_MOD_GIVEN_RSPERL = 0x20,
};

enum : int {
    URC_LEN = 1,
    URC_LUMPS = 2,
    URC_POS_NODE = 3,
    URC_NEG_NODE = 4,
    URC_GND_NODE = 5,

    URC_MOD_K = 101,
    URC_MOD_FMAX = 102,
    URC_MOD_RPERL = 103,
    URC_MOD_CPERL = 104,
    URC_MOD_ISPERL = 105,
    URC_MOD_RSPERL = 106,
    URC_MOD_URC = 107,
};

// The most lumps a line may expand into: each makes two nodes and four devices.
constexpr int32_t URC_MAX_LUMPS = 100000;

extern const ParmRow URCparms[];
extern const ParmRow URCmParms[];
extern DeviceType URCinfo;

ErrorCode URCparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode URCmParam(int id, ParmValue *value, Model *model);
ErrorCode URCask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode URCmAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode URCsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode URCunsetup(Model *models, SimCircuit *ckt);
ErrorCode URCdestroy(Model **models);

// The lump count a line of these totals gets when the card gives none.
int32_t urc_lump_count(double k, double fmax, double rtot, double ctot);
