// Decisions of the simulator's DDE server that need no DDE: served names, poke classes, error
// texts (their spellings are what the sibling programs and their users have always seen).
#include "shell/siblinglink.h"

#include <cstring>

#include "shell/siblingrecord.h"

// Checks what a DDE client asks for or pokes, and turns codes and start-up arguments into error
// texts, without calling DDE itself. Topic and item names are matched exactly against fixed
// tables, and a null name matches nothing. ClassifyPoke reduces poked data to a verdict whose
// notify number is the kind IpcDispatch expects. The functions keep no state between calls, so
// they can be used in any order.
int LinkTopicIndex(const char *topic)
{
    for (int i = 0; i < 2; ++i)
        if (topic && std::strcmp(topic, LINK_TOPICS[i]) == 0)
            return i;
    return -1;
}

// The table index is cast straight to LinkItem, so LINK_ITEMS and the enumerators must keep the
// same order.
LinkItem LinkItemOf(const char *item)
{
    for (int i = 0; i < 4; ++i)
        if (item && std::strcmp(item, LINK_ITEMS[i]) == 0)
            return static_cast<LinkItem>(i);
    return ITEM_NONE;
}

// The topic is checked before the item, so a request wrong in both reports the topic. On success
// *error is left untouched.
int LinkCheckTopicItem(const char *topic, const char *item, const char **error)
{
    if (LinkTopicIndex(topic) < 0) {
        *error = "Unexpected topic recieved in server callback.";
        return 0;
    }
    if (LinkItemOf(item) == ITEM_NONE) {
        *error = "Item name not supported in server callback.";
        return 0;
    }
    return 1;
}

// Only text is raised to upper case, so start must be given in capitals. Both must hold at least
// count characters, which the caller checks first.
static bool starts_nocase(const char *text, const char *start, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        char a = text[i], b = start[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

PokeVerdict ClassifyPoke(LinkItem item, const char *data, size_t size)
{
    PokeVerdict verdict;
    // A size equal to the buffer is refused too, which leaves room for an ending zero.
    if (size >= LINK_BUFFER_BYTES) {
        verdict.error = "Incomming data too long.";
        return verdict;
    }
    const void *end = data ? std::memchr(data, 0, size) : nullptr;
    // Poked data may lack an ending zero, so the length is taken up to the first zero within size,
    // or is size itself. "ECO", a zero and four more bytes give size 8 but length 3. Null data has
    // length 0 and matches no prefix.
    size_t length = !data ? 0 : end ? static_cast<size_t>(static_cast<const char *>(end) - data) : size;
    auto begins = [&](const char *start, size_t count, bool anyCase) {
        if (length < count)
            return false;
        return anyCase ? starts_nocase(data, start, count) : std::strncmp(data, start, count) == 0;
    };
    switch (item) {
    case ITEM_PROBE:
        if (begins("___PROBE", 8, true))
            verdict.notify = 1;
        else if (!begins("___PROBX", 8, true))
            verdict.beep = true;
        break;
    case ITEM_ECO:
        if (begins("ECO", 3, false))
            verdict.notify = 2;
        break;
    case ITEM_COMMAND:
        if (begins("COMMAND,", 8, false))
            verdict.notify = 3;
        break;
    default:
        break;
    }
    return verdict;
}

const char *LinkDdeErrorText(unsigned code)
{
    // Indexed by code minus 0x4000, in the order of the DDEML error codes, so an entry added or
    // moved shifts all that follow. 0x4001 gives the "busy" text and 0x4011 the last of the 18.
    static const char *const texts[] = {
        "DDE Error: A request for a synchronous advise transaction has timed out.",
        "DDE Error: The server or client program is busy.",
        "DDE Error: A request for a synchronous data transaction has timed out.",
        "DDE Error: DDE is not initialized.",
        "DDE Error: Error in DDE usage.",
        "DDE Error: A request for a synchronous execute transaction has timed out.",
        "DDE Error: A parameter failed to be validated by the DDEML.",
        "DDE Error: Memory is low. Data may be lost, or the system may fail.",
        "DDE Error: Memory error.",
        "DDE Error: DMLERR_NOTPROCESSED",
        "DDE Error: Failed to establish a conversation with target program.",
        "DDE Error: Poke acknowlegment timed out.",
        "DDE Error: Failed to post a message.",
        "DDE Error: Reentrancy error.",
        "DDE Error: The server program died.",
        "DDE Error: System error.",
        "DDE Error: DMLERR_UNADVACKTIMEOUT",
        "DDE Error: Unfound queue ID.",
    };
    if (code == 0)
        return "No DDE error.";
    if (code >= 0x4000 && code < 0x4000 + sizeof texts / sizeof texts[0])
        return texts[code - 0x4000];
    return "Unknown DDE Error";
}

// Gives null when both arguments are acceptable: a class from 1 to 5 and a job name of at most 99
// characters. An empty name passes.
const char *LinkInitError(int appClass, const char *jobName)
{
    if (appClass < 1 || appClass > 5)
        return "Unknown application class.";
    if (!jobName || std::strlen(jobName) >= 100)
        return "Invalid jobName.";
    return nullptr;
}
