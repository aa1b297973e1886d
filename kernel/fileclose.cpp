// The end of a written file: a full disk or a refusing device shows at a write, the flush or
// the close, and is reported rather than taken for success.
#include "kernel/fileclose.h"

#include <cerrno>
#include <cstring>

#include "base/platform/osport.h"
#include "base/shellsvc.h"

static int report_failure(const char *name, int error)
{
    StreamPrintf(ErrorStream, "%s: %s\n", name, std::strerror(error));
    return -1;
}

int close_written_file(FILE *file, const char *name)
{
    // a write that failed earlier left its error here, unless a later call changed it
    const bool earlier = std::ferror(file) != 0;
    const int earlierError = errno;
    bool failed = earlier;
    int error = 0;
    if (std::fflush(file) != 0) {
        failed = true;
        error = errno;
    }
    if (std::fclose(file) != 0 && !failed) {
        failed = true;
        error = errno;
    }
    if (!failed)
        return 0;
    if (!error)
        error = earlier && earlierError ? earlierError : EIO;
    return report_failure(name, error);
}

int close_rewritten_file(FILE *file, const char *name)
{
    const int earlierError = errno;  // what close_written_file reports of an earlier write
    errno = 0;
    if (os_cut_rewritten(file) != 0) {
        const int error = errno ? errno : EIO;
        std::fclose(file);
        return report_failure(name, error);
    }
    errno = earlierError;
    return close_written_file(file, name);
}
