// The converter's one routine, on the standard library's files so that it builds everywhere.
#include "retab/retab.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

static void show_usage(std::ostream &console)
{
    console << "\nIncorrect syntax\nCorrect syntax is\n  RETAB srcfile dstfile\n"
            << "\n.....srcfile can not be the same as dstfile\n"
            << "This program converts all tabs to spaces\n"
            << "and removes linfeeds\n";
}

// True when both names denote one existing file (links and different spellings included).
static bool same_file(const char *src, const char *dst)
{
    std::error_code ec;
    bool same = std::filesystem::equivalent(std::filesystem::u8path(src),
                                            std::filesystem::u8path(dst), ec);
    return !ec && same;
}

int retab_main(int argc, const char *const *argv, std::ostream &console)
{
    if (argc != 3) {
        show_usage(console);
        return 1;
    }
    const char *srcName = argv[1];
    const char *dstName = argv[2];
    std::FILE *src = std::fopen(srcName, "rb");
    if (!src) {
        console << "\n Can't open " << srcName << " For input\n";
        return 1;
    }
    // checked before the destination is created: creating it would empty the source
    if (same_file(srcName, dstName)) {
        std::fclose(src);
        show_usage(console);
        return 1;
    }
    // a source that cannot be read (a folder, where the system opens one) leaves the
    // destination untouched
    int byte = std::fgetc(src);
    if (byte == EOF && std::ferror(src)) {
        std::fclose(src);
        console << "\n Error reading " << srcName << "\n";
        return 1;
    }
    std::FILE *dst = std::fopen(dstName, "wb");
    if (!dst) {
        std::fclose(src);
        console << "\n Can't open " << dstName << " For output\n";
        return 1;
    }
    bool written = true;
    for (; byte != EOF; byte = std::fgetc(src)) {
        if (std::fputc(byte, dst) == EOF || (byte == '\r' && std::fputc('\n', dst) == EOF)) {
            written = false;
            break;
        }
    }
    bool readError = std::ferror(src) != 0;
    std::fclose(src);
    if (std::fclose(dst) != 0)
        written = false;
    if (readError) {
        console << "\n Error reading " << srcName << "\n";
        return 1;
    }
    if (!written) {
        console << "\n Error writing " << dstName << "\n";
        return 1;
    }
    return 0;
}
