// Console shell: programs started for the edit and shell commands run through the C run
// time's command processor, sharing this console.
#include "base/shellsvc.h"
#include "shell/siblingdispatch.h"

#include <cstdio>
#include <cstdlib>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif

int ShellRunCommand(const char *command)
{
    // a sibling's script may not start programs
    if (RemoteProgramRefused())
        return command ? -1 : 0;
    std::fflush(stdout);
    std::fflush(stderr);
    if (!command)
        return std::system(nullptr);
    int status = std::system(command);
    if (status == -1)
        return -1;
#if defined(_WIN32)
    return status;
#else
    // a wait status: the program's own exit code, or -1 when it did not end by itself
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}
