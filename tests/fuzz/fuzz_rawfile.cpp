// Fuzz target: a rawfile, ASCII or binary, through the reader; the plots it returns are freed.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "base/shellsvc.h"
#include "output/outhooks.h"
#include "output/rawfile.h"
#include "output/vecdefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // the reader takes a path; the file is this process's own
    static const std::string path = "fuzz_rawfile." + std::to_string(getpid()) + ".raw";
    static FILE *sink = fopen("/dev/null", "w");
    OutputStream = ErrorStream = sink;
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    fwrite(data, 1, size, file);
    fclose(file);
    Plot *plots = rawfile_read(path.c_str());
    while (plots) {
        Plot *next = plots->next;
        plot_free_unlinked(plots);
        plots = next;
    }
    remove(path.c_str());
    return 0;
}
