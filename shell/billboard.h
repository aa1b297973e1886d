// The billboard the simulator shares with its sibling programs: the fields it reads and writes in
// the 1032-byte block, kept apart from the mapping so that the logic runs on any buffer.
#pragma once
#include <cstdint>

constexpr uint32_t BILLBOARD_BYTES = 1032;
constexpr const char *BILLBOARD_NAME = "orva_shared_memory";

// Offsets of the bytes the simulator uses; every other byte belongs to the siblings.
enum BillboardField : uint32_t {
    BB_KIPC_WORD = 0,       // 4 bytes: set to 1 when a "KIPC" message arrives
    BB_WATCHED_A = 8,       // presence byte of a watched sibling
    BB_WATCHED_A_STATE = 10,
    BB_FLAGS = 24,          // bit 3: no shared object, no DDE; bit 4: link errors in boxes
    BB_SHARED_ADDRESS = 28, // 4 bytes
    BB_WATCHED_B = 34,
    BB_WATCHED_B_STATE = 36,
    BB_SIM_STATE = 48,      // bit 0 opened, bit 1 alive, bit 2 slot free
    BB_COMMAND = 49,        // 1 run the batch and exit, 'q' quit
    BB_BUSY = 50,
    BB_STATUS = 52,         // 'e' after an error
    BB_OPENED = 53,
    BB_RUN_STATE = 54,
    BB_CIRCUIT_LOADED = 55,
    BB_ANALYSIS = 56,
    BB_FOREGROUND = 60,     // request code of the program to come forward
};

constexpr unsigned char BB_STATE_OPENED = 0x01;
constexpr unsigned char BB_STATE_ALIVE = 0x02;
constexpr unsigned char BB_STATE_FREE = 0x04;
constexpr unsigned char BB_FLAG_NO_LINK = 0x08;
constexpr unsigned char BB_COMMAND_QUIT = 'q';
constexpr unsigned char BB_SIMULATOR_CODE = 3;  // foreground request addressed to the simulator
constexpr unsigned char BB_WATCHED_BLOCKING = 2;

// The mapped billboard, or none: every use is skipped without one.
extern unsigned char *billboard;

// Takes the simulator's slot: 0 when it was free (byte 48 zero or its free bit set), then marked
// opened; -1 when another simulator holds it, which is left untouched.
int BillboardClaim(unsigned char *board);
// The close: circuit-loaded, state and run-state bytes back to 0.
void BillboardRelease(unsigned char *board);
// A foreground request for the simulator that no watched sibling in state 2 holds back.
bool BillboardForegroundDue(const unsigned char *board);
bool BillboardNoLink(const unsigned char *board);
void BillboardSetAlive(unsigned char *board);

// The foreground request code of a sibling channel tag ("ORVA" 1, "VXAB" 2, "VXAC" 4,
// "VXAD" 5); 0 for any other tag.
int SiblingRequestCode(const char *tag);
// Writes the request, or without a billboard says the target is not running.
void RequestSiblingForeground(const char *tag);
// Status byte 'e' after a reported error, when mapped.
void BillboardMarkError();
