// Routines of other subsystems that the options reach and that have no header yet: the expression
// trees' logic settings. Their owner installs them; a null entry skips the call.
#pragma once

struct CktNeighbours {
    void (*ptreeSetLone)(double value);    // ptree_set_lone
    void (*ptreeSetLzero)(double value);   // ptree_set_lzero
    void (*ptreeSetLthresh)(double value); // ptree_set_lthresh
};

extern CktNeighbours ckt_neighbours;
