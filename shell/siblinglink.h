// What the simulator's side of the sibling link decides, apart from DDE itself: the names it
// serves, which pokes it takes and as what, and the texts of its errors.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr const char *LINK_SERVICE = "VXAA";  // this program's service: application class 2
constexpr const char *LINK_TOPICS[] = {"SIMULATOR_TOPIC", "LAYOUT_TOPIC"};
enum LinkItem { ITEM_JOBNAME = 0, ITEM_PROBE = 1, ITEM_ECO = 2, ITEM_COMMAND = 3, ITEM_NONE = -1 };
constexpr const char *LINK_ITEMS[] = {"JOBNAME", "LAYOUT_PROBE", "LAYOUT_ECO", "LAYOUT_COMMAND"};
constexpr int LINK_SERVER_CLASS = 2;
constexpr unsigned IPC_NOTIFY_MESSAGE = 0x0400 + 200;  // WM_USER + 200, to the main window

// The topic's index in LINK_TOPICS, or -1; exact names.
int LinkTopicIndex(const char *topic);
LinkItem LinkItemOf(const char *item);
// 1 when topic and item are served; else 0 and *error says which was wrong.
int LinkCheckTopicItem(const char *topic, const char *item, const char **error);

// A poke's fate: notify > 0 is the wParam of the message to the main window; with 0 the poke
// is acknowledged and dropped, after the error (if any) and the two beeps (if asked).
struct PokeVerdict {
    int notify = 0;
    bool beep = false;
    const char *error = nullptr;
};
PokeVerdict ClassifyPoke(LinkItem item, const char *data, size_t size);

// The text of a DDE error code; "Unknown DDE Error" for a code outside the table.
const char *LinkDdeErrorText(unsigned code);

// IpcInit's checks: none when the class and the job name may start a link.
const char *LinkInitError(int appClass, const char *jobName);
