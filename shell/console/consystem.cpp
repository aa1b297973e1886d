// Console shell: programs started for the edit and shell commands run through the C run
// time's command processor, sharing this console.
#include "shell/shellsvc.h"

#include <cstdio>
#include <cstdlib>

int ShellRunCommand(const char *command)
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (!command)
        return std::system(nullptr);
    int status = std::system(command);
    return status == -1 ? -1 : status;
}
