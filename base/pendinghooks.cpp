// Hooks of the tool windows and the live view that neither shell has built yet, and the run-state
// words those windows own; both shells link them, so the core runs the same under either.
#include "base/shellsvc.h"

#include <cstring>

#include "input/inpaskpart.h"

int32_t replacePlots = 1;
int32_t g_print_in_progress = 0;
int32_t g_batch_done = 0;
int32_t g_option_t = 0;
int32_t g_simctrl_run = 0;

// A parameter of the current circuit's instance or model (-1 when there is none).
int AskPartParam(char **name, const char *keyword, ParmValue *result)
{
    return inp_ask_part_param(name, keyword, result);
}
