// The commands that talk to the sibling programs ("sendplot", "switch", "setquery",
// "errorstop"), the sending side of setquery and errorstop, and the vector list for the viewer.
#pragma once
#include <cstdint>

struct WordList;
struct DataVector;

void com_sendplot(WordList *words);
void com_switch(WordList *words);
void com_setquery(WordList *words);
void com_errorstop(WordList *words);
// Hands the commands above and QuerySend to the command table (frontend/cpcommands.h), the
// errorstop sender to the output channel, and the refusal of programs in a sibling's script to
// the shell services.
void SiblingInstallCommands();

// When the current word is "=" or ",", steps past it and returns 1; else 0.
int TakeSeparatorWord(WordList **words);
// The record's points: count pairs of 32-bit floats, x then y, in the shared object.
void BuildSendPlotList(unsigned char *record, int count, const DataVector *x, const DataVector *y);
// Sends the open setquery collection ("No message\r" when empty); called by cp_resetcontrol.
void QuerySend();
void ErrorStopSend(char *line);  // sends one error line to the errorstop target and disarms

// The sendplot record in the shared object, 40 bytes, little-endian.
enum SendPlotField : uint32_t {
    SP_POINTS = 0,
    SP_COUNT = 4,
    SP_IN_USE = 8,
    SP_X_NAME = 12,
    SP_Y_NAME = 16,
    SP_X_LABEL = 20,
    SP_Y_LABEL = 24,
    SP_WORDS = 28,
    SP_MARKER = 32,
    SP_NEXT = 36,
};
constexpr uint32_t SEND_PLOT_BYTES = 40;
constexpr int32_t SEND_PLOT_MARKER = -1234;
// The first record of the chain, or none.
unsigned char *SendPlotChain();

// The current plot's names, packed for the viewer: a length byte and the characters of each
// name, ended by a zero byte, in the shared object. Leaves the block for the idle step to send.
void PackedVectorNames();
// The packed block (none before the first list), and whether it waits to be sent.
const unsigned char *PackedVectorBlock();
// The idle step's part: sends a waiting list to the viewer; 1 when one was sent.
int SendPackedVectorList();
