// The integer result of every engine routine.
#pragma once
#include <cstdint>

typedef int32_t ErrorCode;

enum : ErrorCode {
    E_PAUSE = -1,       // a run stopped at the front end's request; it can be resumed
    OK = 0,
    E_PANIC = 1,        // general failure
    E_EXISTS = 2,
    E_NODEV = 3,
    E_NOMOD = 4,
    E_NOTERM = 6,
    E_BADPARM = 7,      // no such parameter, or an analysis refused its parameters
    E_NOMEM = 8,
    E_UNSUPP = 10,
    E_PARMVAL = 11,
    E_NOCHANGE = 13,    // cannot change now
    E_NOTFOUND = 14,
    E_REFUSED = 15,     // an analysis refused its sweep or times and said why: nothing to add
    E_NAN = 70,
    E_SINGULAR = 102,
    E_ITERLIM = 103,
    E_ORDER = 104,
    E_METHOD = 105,
    E_TIMESTEP = 106,
};
