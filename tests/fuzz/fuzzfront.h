// The front end as the fuzz targets start it: streams to nowhere, the device types, the
// simulator tables and the front end's seams.
#pragma once
#include <cstdio>

#include "base/shellsvc.h"
#include "events/evtstart.h"
#include "frontend/ftmain.h"
#include "kernel/devdefs.h"
#include "kernel/simiface.h"
#include "output/outitf.h"

inline void fuzz_start_front_end()
{
    FILE *sink = fopen("/dev/null", "w");
    InputStream = stdin;
    OutputStream = ErrorStream = sink;
    cp_std_in = stdin;
    cp_std_out = cp_std_err = sink;
    DEVinit();
    SIMinit(&out_callbacks, &ft_sim);
    ft_sim->numDevices = DEVcount;
    ft_install_seams();
}
