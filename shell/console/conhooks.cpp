// Console shell: the end of the process.
#include "base/shellsvc.h"

#include "frontend/ftrun.h"

#include <cstdlib>
#include <cstring>

// The process ends here with the code; quitting (code 0) after a failed run still reports the
// failure, as the end of the typed input does.
int AppFatalExit(int code)
{
    fflush(OutputStream);
    fflush(ErrorStream);
    fflush(stdout);
    fflush(stderr);
    std::exit(code ? code : ft_runfailed ? 1 : 0);
}
