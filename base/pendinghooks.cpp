// The run-state words the tool windows own; both shells link them, so the core runs the same
// under either.
#include "base/shellsvc.h"

int32_t replacePlots = 1;
int32_t g_print_in_progress = 0;
int32_t g_batch_done = 0;
int32_t g_option_t = 0;
int32_t g_simctrl_run = 0;
int ft_runfailed = 0;
