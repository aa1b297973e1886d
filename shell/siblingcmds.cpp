// Commands for the sibling programs and the sending side of setquery and errorstop. Records
// handed over by address (sendplot, the vector list) lie in the shared object and hold
// little-endian 32-bit addresses, written byte by byte.
#include "shell/siblingcmds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/chanlogic.h"
#include "base/cpdefs.h"
#include "base/sharedheap.h"
#include "base/vtmem.h"
#include "frontend/cpcommands.h"
#include "frontend/cpcsh.h"
#include "output/vecdefs.h"
#include "shell/billboard.h"
#include "shell/siblingdispatch.h"
#include "shell/siblingrecord.h"
#include "shell/siblingsvc.h"

namespace {

uint32_t linkTarget = 0;  // shared by setquery and errorstop
int queryPending = 0;
unsigned char *sendPlotChain = nullptr;
unsigned char *packedBlock = nullptr;
int packedPending = 0;

// Turns the allocator's shared-pool switch on for a scope and puts it back on every exit.
class SharedPoolScope {
public:
    SharedPoolScope() : saved(vtmem_shared_mode) { vtmem_shared_mode = 1; }
    ~SharedPoolScope() { vtmem_shared_mode = saved; }
    SharedPoolScope(const SharedPoolScope &) = delete;
    SharedPoolScope &operator=(const SharedPoolScope &) = delete;

private:
    int32_t saved;
};

uint32_t target_of(const WordList *words)
{
    const char *word = words && words->word ? words->word : "";
    if (std::strcmp(word, "scope") == 0)
        return TAG_VXAC;
    if (std::strcmp(word, "net") == 0)
        return TAG_VXAD;
    return 0;
}

void free_collection()
{
    if (queryCollection)
        cp_wlfree(queryCollection);
    queryCollection = nullptr;
}

uint32_t word_at(const unsigned char *record, uint32_t field) { return get_le32(record + field); }

// A copy in the shared object (the switch is on), by address.
uint32_t shared_copy(const char *text)
{
    return SharedAddress(dup_string(text ? text : ""));
}

void free_shared(unsigned char *record, uint32_t field)
{
    if (unsigned char *block = SharedPointer(word_at(record, field)))
        vtmem_free_block(block);
    put_le32(record + field, 0);
}

unsigned char *new_record()
{
    unsigned char *record = static_cast<unsigned char *>(SharedAlloc(SEND_PLOT_BYTES));
    if (record)
        std::memset(record, 0, SEND_PLOT_BYTES);
    return record;
}

// The first record not in use, its names freed; a new one at the end when all are taken.
unsigned char *take_record()
{
    if (!sendPlotChain)
        return sendPlotChain = new_record();
    unsigned char *record = sendPlotChain;
    for (;;) {
        if (word_at(record, SP_IN_USE) == 0) {
            for (uint32_t field : {SP_X_NAME, SP_Y_NAME, SP_X_LABEL, SP_Y_LABEL})
                free_shared(record, field);
            return record;
        }
        unsigned char *next = SharedPointer(word_at(record, SP_NEXT));
        if (!next)
            break;
        record = next;
    }
    unsigned char *fresh = new_record();
    if (fresh)
        put_le32(record + SP_NEXT, SharedAddress(fresh));
    return fresh;
}

// One item, "[label =] name": the label (empty when none) and the name, the cursor moved past.
void take_item(WordList **words, std::string *label, std::string *name)
{
    char *first = cp_dequote((*words)->word);
    *words = (*words)->next;
    if (*words && TakeSeparatorWord(words) && *words) {
        *label = first;
        char *second = cp_dequote((*words)->word);
        *name = second;
        vtmem_free(&second);
        *words = (*words)->next;
    } else {
        label->clear();
        *name = first;
    }
    vtmem_free(&first);
}

void put_float(unsigned char *p, double value)
{
    float f = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    put_le32(p, bits);
}

}  // namespace

int TakeSeparatorWord(WordList **words)
{
    const char *word = *words && (*words)->word ? (*words)->word : "";
    if (std::strcmp(word, "=") != 0 && std::strcmp(word, ",") != 0)
        return 0;
    *words = (*words)->next;
    return 1;
}

unsigned char *SendPlotChain() { return sendPlotChain; }

void BuildSendPlotList(unsigned char *record, int count, const DataVector *x, const DataVector *y)
{
    SharedPoolScope shared;
    free_shared(record, SP_POINTS);
    unsigned char *points = static_cast<unsigned char *>(vtmem_malloc(size_t(count > 0 ? count : 1) * 8));
    for (int i = 0; i < count; ++i) {
        double xv = isreal(x) ? x->realData[i] : x->complexData[i].real;
        double yv = isreal(y) ? y->realData[i] : std::hypot(y->complexData[i].real, y->complexData[i].imag);
        put_float(points + 8 * i, xv);
        put_float(points + 8 * i + 4, yv);
    }
    put_le32(record + SP_POINTS, SharedAddress(points));
}

// The names are looked up with the shared-pool switch as the caller had it, so that nothing a
// lookup makes lands in the shared object; the record, its points and names are made with it on.
void com_sendplot(WordList *words)
{
    if (!words)
        return;
    std::string yLabel, yName, xLabel, xName;
    take_item(&words, &yLabel, &yName);
    DataVector *y = vec_get(yName.c_str());
    if (!y) {
        StreamPrintf(ErrorStream, "Error: no such vector as %s.\n", yName.c_str());
        return;
    }
    if (yName[0] == '@' && siblingHost && siblingHost->LiveViewIsAc()) {
        StreamPrintf(ErrorStream, "Error: AC data not available for component parameters\n");
        return;
    }
    DataVector *x = nullptr;
    WordList *rest = words;
    if (words) {
        take_item(&words, &xLabel, &xName);
        x = vec_get(xName.c_str());
        if (x)
            rest = words;
    }
    if (!x) {
        // what did not name a vector is left for the viewer
        xLabel.clear();
        x = plot_cur ? plot_cur->scale : nullptr;
        xName = x && x->name ? x->name : "";
        if (!x) {
            StreamPrintf(ErrorStream, "No default vector\n");
            return;
        }
    }
    if (x->length != y->length) {
        StreamPrintf(ErrorStream, "Error: x and y length mismatch\nxlength = %d, ylength = %d\n", x->length,
                     y->length);
        return;
    }
    uint32_t address = 0;
    {
        SharedPoolScope shared;
        unsigned char *record = take_record();
        if (!record)
            return;
        BuildSendPlotList(record, y->length, x, y);
        put_le32(record + SP_COUNT, static_cast<uint32_t>(y->length));
        // the names as the command gave them: the plot may keep another case
        put_le32(record + SP_X_NAME, shared_copy(xName.c_str()));
        put_le32(record + SP_Y_NAME, shared_copy(yName.c_str()));
        put_le32(record + SP_X_LABEL, shared_copy(ft_valiasname((xLabel.empty() ? xName : xLabel).c_str())));
        put_le32(record + SP_Y_LABEL, shared_copy(ft_valiasname((yLabel.empty() ? yName : yLabel).c_str())));
        // the simulator's own word list: the viewer reads the optional words through it
        put_le32(record + SP_WORDS, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rest)));
        put_le32(record + SP_MARKER, static_cast<uint32_t>(SEND_PLOT_MARKER));
        put_le32(record + SP_IN_USE, 1);
        address = SharedAddress(record);
    }
    SendOrvaEvent(TAG_KPLT, TAG_VXAC, address, nullptr, RECORD_NUMBER);
}

void com_switch(WordList *words)
{
    const char *word = words && words->word ? words->word : "";
    if (std::strcmp(word, "scope") == 0)
        RequestSiblingForeground("VXAC");
    else if (std::strcmp(word, "net") == 0)
        RequestSiblingForeground("VXAD");
    else if (std::strcmp(word, "edit") == 0)
        RequestSiblingForeground("VXAB");
}

void com_setquery(WordList *words)
{
    free_collection();
    linkTarget = target_of(words);
    queryPending = linkTarget != 0;
    SetQueryRedirect(queryPending);
}

void com_errorstop(WordList *words)
{
    free_collection();
    linkTarget = target_of(words);
    SetErrorStopArmed(linkTarget != 0);
}

void SiblingInstallCommands()
{
    sibling_commands = {com_setquery, com_errorstop, com_sendplot, com_switch, QuerySend};
    ErrorStopSender = ErrorStopSend;
    shell_services.refuseProgram = RemoteProgramRefused;
}

void QuerySend()
{
    if (!queryPending)
        return;
    char *text = queryCollection ? cp_wltostring(queryCollection) : dup_string("No message\r");
    free_collection();
    int sent = SendOrvaEvent(TAG_KQRY, linkTarget, 0, text, RECORD_TEXT);
    vtmem_free(&text);
    linkTarget = 0;
    queryPending = 0;
    SetQueryRedirect(0);
    StreamPrintf(ErrorStream, sent ? "Query message transmitted\r" : "Query message not transmitted\r");
}

// Without a target the line goes nowhere, but only the first error line counts all the same.
void ErrorStopSend(char *line)
{
    if (!linkTarget || !line) {
        SetErrorStopArmed(0);
        return;
    }
    size_t length = std::strlen(line);
    if (length && static_cast<unsigned char>(line[length - 1]) < 32)
        line[length - 1] = '\0';
    SendOrvaEvent(TAG_KERR, linkTarget, 0, line, RECORD_TEXT);
    SetErrorStopArmed(0);
}

void PackedVectorNames()
{
    if (!plot_cur || !plot_cur->vectors) {
        StreamPrintf(ErrorStream, "There are no vectors currently active.\n");
        return;
    }
    auto alias = [](const char *name) { return std::string(ft_valiasname(name ? name : "")); };
    std::vector<std::string> names;
    for (DataVector *v = plot_cur->vectors; v; v = v->next)
        if (v != plot_cur->scale)
            names.push_back(alias(v->name));
    std::sort(names.begin(), names.end());
    if (plot_cur->scale)
        names.insert(names.begin(), alias(plot_cur->scale->name));
    names.erase(std::unique(names.begin(), names.end()), names.end());
    size_t bytes = 1;
    for (std::string &name : names) {
        if (name.size() > 255)
            name.resize(255);
        bytes += 1 + name.size();
    }
    SharedFree(packedBlock);
    packedBlock = static_cast<unsigned char *>(SharedAlloc(static_cast<uint32_t>(bytes)));
    packedPending = packedBlock != nullptr;
    if (!packedBlock)
        return;
    unsigned char *out = packedBlock;
    for (const std::string &name : names) {
        *out++ = static_cast<unsigned char>(name.size());
        std::memcpy(out, name.data(), name.size());
        out += name.size();
    }
    *out = 0;
}

const unsigned char *PackedVectorBlock() { return packedBlock; }

int SendPackedVectorList()
{
    if (!packedPending)
        return 0;
    packedPending = 0;
    SendOrvaEvent(TAG_KPLS, TAG_VXAC, 0, reinterpret_cast<const char *>(packedBlock), RECORD_TEXT);
    return 1;
}
