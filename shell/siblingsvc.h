// Sending to the sibling programs, as the commands and the dispatcher call it: the Windows
// program posts the record over its DDE link; the console shell has no siblings and only hands
// the formatted record to a hook (tests install one).
#pragma once
#include <cstdint>

// A coded record: kind 1 sends number, kind 2 sends text. 1 when it went out.
int SendOrvaEvent(uint32_t code, uint32_t target, uint32_t number, const char *text, int kind);
// A long/short/text record; 1 when it went out.
int SendIpcEvent(uint32_t target, uint32_t longValue, int16_t shortValue, const char *text);

// Console shell only: receives each formatted record; returns what the send returns.
typedef int (*LinkSendHook)(const char *record);
void SetLinkSendHook(LinkSendHook hook);
