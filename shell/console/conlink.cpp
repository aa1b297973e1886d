// Console shell's sibling link: no sibling programs, so a record goes only to the hook a test
// installed; without one nothing is sent.
#include "shell/siblingrecord.h"
#include "shell/siblingsvc.h"

static LinkSendHook sendHook = nullptr;
static char sendBuffer[LINK_BUFFER_BYTES];

void SetLinkSendHook(LinkSendHook hook) { sendHook = hook; }

static int hand_over(SendStatus status)
{
    return status == SEND_READY && sendHook ? sendHook(sendBuffer) : 0;
}

int SendOrvaEvent(uint32_t code, uint32_t target, uint32_t number, const char *text, int kind)
{
    const char *error = nullptr;
    return hand_over(FormatOrvaEvent(sendBuffer, code, target, kind, number, text, &error));
}

int SendIpcEvent(uint32_t target, uint32_t longValue, int16_t shortValue, const char *text)
{
    const char *error = nullptr;
    return hand_over(FormatIpcEvent(sendBuffer, target, longValue, shortValue, text, &error));
}
