// The core's operating-system part on POSIX systems.
#if !defined(_WIN32)
#include "base/platform/osport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#if defined(__linux__)
#include <sys/sysinfo.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

FILE *os_open_shared(const char *name, const char *mode) { return fopen(name, mode); }

FILE *os_open_rewrite(const char *name, bool binary)
{
    (void)binary;  // one form of file here
    // the flags and mode of fopen's "w" but the truncation
    int fd = open(name, O_WRONLY | O_CREAT, 0666);
    if (fd < 0)
        return nullptr;
    FILE *stream = fdopen(fd, "w");
    if (!stream) {
        int error = errno;
        close(fd);
        errno = error;
    }
    return stream;
}

int os_cut_rewritten(FILE *stream)
{
    // a flush that failed leaves the descriptor after what did reach the file: cut there too
    const bool flushed = fflush(stream) == 0;
    const int flushError = errno;
    int fd = fileno(stream);
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    if (S_ISREG(st.st_mode)) {
        // after the flush the descriptor stands where the stream does
        off_t end = lseek(fd, 0, SEEK_CUR);
        if (end < 0 || (st.st_size > end && ftruncate(fd, end) != 0))
            return -1;
    }
    if (!flushed) {
        errno = flushError;
        return -1;
    }
    return 0;
}

int64_t os_tell(FILE *stream) { return ftello(stream); }
void os_seek(FILE *stream, int64_t position, int whence) { fseeko(stream, position, whence); }

bool os_file_identity(FILE *stream, uint64_t *device, uint64_t *index)
{
    struct stat st;
    if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *device = (uint64_t)st.st_dev;
    *index = (uint64_t)st.st_ino;
    return true;
}

void os_memory_status(uint64_t *physical, uint64_t *pageFile)
{
    *physical = *pageFile = 0;
#if defined(__linux__)
    struct sysinfo info;
    if (sysinfo(&info) == 0) {
        *physical = uint64_t(info.freeram) * info.mem_unit;
        *pageFile = uint64_t(info.freeswap) * info.mem_unit;
    }
#endif
}

uint64_t os_process_bytes()
{
#if defined(__linux__)
    // the second figure of statm: resident pages
    if (FILE *file = fopen("/proc/self/statm", "r")) {
        unsigned long long size = 0, resident = 0;
        int read = fscanf(file, "%llu %llu", &size, &resident);
        fclose(file);
        long page = sysconf(_SC_PAGESIZE);
        if (read == 2 && page > 0)
            return resident * uint64_t(page);
    }
#endif
    return 0;
}

void os_return_free()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void os_advise_large(void *block, size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    long page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return;
    uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) / page * page;
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) / page * page;
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);  // a hint only
#else
    (void)block;
    (void)size;
#endif
}
#endif
