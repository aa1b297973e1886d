// The event-data channel: event-driven node values as records for a listening program.
// Off until switched on; records go to the batch file, or with the transport on to standard
// output as "SEND_LINE: /" ... "/" lines.
#pragma once
#include <cstdio>

#include "events/evtdefs.h"

// The process-wide switches and the batch output file (none: records are dropped at a flush).
void EVTipc_configure(int enabled, int transport, FILE *batchFile);
// Forgets the dictionary and the buffered records, so the next send starts a new dictionary.
void EVTipc_reset();

int EVTsend_ipc_value(int number, double step, void *value, int typeIndex);
// 0, or 4 when the record cannot go on the channel.
int IPCsend_event_record(int number, double step, double plotValue, const char *printText, const void *bytes,
                         int byteCount);
int IPCsend_text(const char *text);
int IPCappend_record(const char *bytes, int count);
int IPCflush();
int IPCsend_evtdict();
int IPCsend_enddict();
int IPCsend_evtdata();
int IPCsend_enddata();
int IPCprefix_match(const char *keyword, const char *record);
int SEND_LINE(const char *bytes, int count);
