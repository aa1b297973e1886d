// The callback table the kernel reports through: identifiers, the stop test, the clock and
// simulator messages; the run routines live in outrun.cpp.
#include "output/outitf.h"

#include <cstring>
#include <ctime>
#include <string>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "kernel/feback.h"
#include "output/outhooks.h"
#include "output/outsim.h"
#include "output/deckout.h"
#include "output/vecdefs.h"
#include "kernel/cktdefs.h"

// Fills the table of callbacks that a running analysis uses to name items, poll for a stop, read
// the clock and report messages, and implements these small services. Identifiers are built as
// strings and entered in the name or node tables, chosen by the kind code. Stop requests meet in
// two flags that the stop test clears, while out_printinfo, read at run set-up, decides whether
// plain notes are shown.
OutputHooks g_output_hooks = {};

// Slots are filled by position, so the order here must match the declaration of FrontEndCallbacks.
FrontEndCallbacks out_callbacks = {
    newUid,          // 0
    deleteUid,       // 1
    OUTstopTest,     // 2
    OUTseconds,      // 3
    OUTerror,        // 4
    OUTbeginPlot,    // 5
    OUTpData,        // 6
    OUTbeginPlotAlt, // 7
    OUTspare1,       // 8
    OUTspare2,       // 9
    OUTspare3,       // 10
    OUTendPlot,      // 11
    OUTspare4,       // 12
    OUTspare5,       // 13
    OUTspare6,       // 14
    ft_print_nodetable,  // 15
    [](SimCircuit *ckt) {  // 16
        // Without a current plot nothing is recorded. The stop value is the smaller of the two
        // times: a run at 3 of 10 gives 3.
        if (plot_cur) {
            plot_cur->start = ckt->initTime;
            plot_cur->step = ckt->step;
            plot_cur->stop = ckt->time < ckt->finalTime ? ckt->time : ckt->finalTime;
        }
    },
};

int32_t out_stop_request = 0;
int32_t out_printinfo = 0;  // "printinfo" as read at the last run set-up

ErrorCode newUid(SimCircuit *ckt, void **uid, void *prefix, const char *suffix, int kind, CircuitNode **node)
{
    std::string text;
    // Prefix "r1" and suffix "int" give "r1#int"; a null suffix counts as empty.
    if (prefix)
        text = std::string(static_cast<const char *>(prefix)) + "#" + (suffix ? suffix : "");
    else
        text = suffix ? suffix : "";
    char *name = dup_string(text.c_str());
    switch (kind) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 32: {
        // The name goes by address, so the caller gets whatever pointer the call leaves there. A
        // name that exists already is reported as OK.
        int rc = out_insert_name(&name);
        if (rc != OK && rc != E_EXISTS) {
            vtmem_free(&name);
            return rc;
        }
        if (uid)
            *uid = name;
        return OK;
    }
    case 16: {
        int rc = out_insert_node(ckt, &name, node);
        // Unlike the names above, an existing node is passed on as E_EXISTS, with uid still filled
        // in.
        if (rc == OK || rc == E_EXISTS) {
            if (uid)
                *uid = name;
        } else {
            vtmem_free(&name);
        }
        return rc;
    }
    default:
        vtmem_free(&name);
        return E_BADPARM;
    }
}

ErrorCode deleteUid(SimCircuit *, void *uid, int kind)
{
    char *name = static_cast<char *>(uid);
    int rc = OK;
    switch (kind) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 32:
        rc = out_remove_name(name);
        break;
    case 16:
        rc = out_remove_term(name);
        break;
    default:
        return E_BADPARM;
    }
    return rc == E_EXISTS ? OK : rc;
}

int OUTstopTest()
{
    SimTimeSlice();
    // Either flag stops the run and both are cleared together, so one request is answered once.
    if (stopRequest || out_stop_request) {
        stopRequest = 0;
        out_stop_request = 0;
        return 1;
    }
    return 0;
}

double OUTseconds()
{
    // Unsigned subtraction stays right when the tick counter wraps. With 100 ticks, whole is 1 and
    // millis is 40 * 1000 / 60 = 666, giving 1.666.
    uint32_t ticks = TickCount() - g_output_hooks.startTicks;
    uint32_t whole = ticks / 60;
    uint32_t millis = (ticks % 60) * 1000 / 60;
    return double(whole) + double(millis) * 0.001;
}

void OUTerror(int severity, const char *message, const char **args)
{
    if (severity == ERR_INFO && !out_printinfo)
        return;
    struct Severity { int bit; const char *text; };
    static const Severity severities[] = {
        {ERR_WARNING, "Warning"}, {ERR_FATAL, "Fatal error"}, {ERR_PANIC, "Panic"}, {ERR_INFO, "Note"},
    };
    for (const Severity &s : severities)
        if (severity & s.bit)
            StreamPrintf(ErrorStream, "%s: ", s.text);

    // The composed text is bounded like the buffer it was made for: longer texts are cut.
    constexpr size_t LIMIT = 511;
    std::string text;
    const char *m = message ? message : "";
    int next = 0;
    for (size_t i = 0; m[i] && text.size() < LIMIT; i++) {
        // Each "%s" takes the next argument, and the array carries no count, so the caller must
        // supply enough. In "%%s" the second percent follows another, so the text is copied as it
        // stands.
        if (m[i] == '%' && m[i + 1] == 's' && (i == 0 || m[i - 1] != '%') && args) {
            const char *arg = args[next++];
            text += arg ? arg : "";
            i++;
        } else {
            text.push_back(m[i]);
        }
    }
    if (text.size() > LIMIT)
        text.resize(LIMIT);
    StreamPrintf(ErrorStream, "%s\n", text.c_str());
    // Leaving out the first letter matches both "Error" and "error".
    if (text.find("rror") != std::string::npos)
        MarkRunError();
    if (ErrorStream)
        std::fflush(ErrorStream);
    if (severity & ERR_FATAL)
        MarkRunError();
}

int OUTspare1() { return 0; }
int OUTspare2() { return 0; }
int OUTspare3() { return 0; }
int OUTspare4() { return 0; }
int OUTspare5() { return 0; }
int OUTspare6() { return 0; }

const char *ft_datestring()
{
    // The buffer is shared by all calls, so a caller that keeps the text must copy it, as
    // OUTmakePlot does.
    static char buf[64];
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm *t = std::localtime(&now);
    if (!t) {
        buf[0] = '\0';
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%s %s %2d %02d:%02d:%02d  %d", days[t->tm_wday % 7], months[t->tm_mon % 12],
                  t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec, t->tm_year + 1900);
    return buf;
}
