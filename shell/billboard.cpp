// The billboard's field logic; the mapping itself is the Windows shell's.
#include "shell/billboard.h"

#include <cstring>

#include "base/shellsvc.h"

// Logic on the byte block shared with the sibling programs: taking and giving back the simulator's
// slot, judging foreground requests, and posting requests and errors. Functions with a board
// parameter work on the buffer passed in, while RequestSiblingForeground and BillboardMarkError
// use this pointer after checking it for null.
unsigned char *billboard = nullptr;

int BillboardClaim(unsigned char *board)
{
    unsigned char state = board[BB_SIM_STATE];
    // States 0x01 and 0x03 are refused; 0x05 passes because its free bit outweighs the opened one.
    if (state != 0 && !(state & BB_STATE_FREE))
        return -1;
    // Assigning instead of or-ing clears the free and alive bits, so BillboardSetAlive has to
    // follow the claim.
    board[BB_SIM_STATE] = BB_STATE_OPENED;
    board[BB_OPENED] = 1;
    return 0;
}

void BillboardRelease(unsigned char *board)
{
    board[BB_CIRCUIT_LOADED] = 0;
    board[BB_SIM_STATE] = 0;
    board[BB_RUN_STATE] = 0;
}

bool BillboardForegroundDue(const unsigned char *board)
{
    if (board[BB_FOREGROUND] != BB_SIMULATOR_CODE)
        return false;
    if (board[BB_WATCHED_B] && board[BB_WATCHED_B_STATE] == BB_WATCHED_BLOCKING)
        return false;
    if (board[BB_WATCHED_A] && board[BB_WATCHED_A_STATE] == BB_WATCHED_BLOCKING)
        return false;
    return true;
}

bool BillboardNoLink(const unsigned char *board)
{
    return board && (board[BB_FLAGS] & BB_FLAG_NO_LINK);
}

void BillboardSetAlive(unsigned char *board)
{
    board[BB_SIM_STATE] |= BB_STATE_ALIVE;
}

int SiblingRequestCode(const char *tag)
{
    struct Code { const char *tag; int code; };
    static const Code codes[] = {{"ORVA", 1}, {"VXAB", 2}, {"VXAC", 4}, {"VXAD", 5}};
    for (const Code &c : codes)
        if (tag && std::strcmp(tag, c.tag) == 0)
            return c.code;
    return 0;
}

void RequestSiblingForeground(const char *tag)
{
    if (!billboard) {
        StreamPrintf(ErrorStream, "Target task is not running.\n");
        return;
    }
    // Code 0 writes nothing, which keeps a request already posted.
    if (int code = SiblingRequestCode(tag))
        billboard[BB_FOREGROUND] = static_cast<unsigned char>(code);
}

void BillboardMarkError()
{
    if (billboard)
        billboard[BB_STATUS] = 'e';
}
