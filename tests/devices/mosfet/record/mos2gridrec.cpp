// Writes the level-2 value table that test_mos2 compares against; run it only when the
// evaluation's results are meant to change, and check the difference of the file. With -digest N
// it prints a digest of N biases per combination instead, and with -lines K N the first N lines of
// combination K, so that a build can be compared with another one far beyond the table.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/devices/mosfet/mos2grid.h"

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "-digest") == 0) {
        const long count = std::atol(argv[2]);
        for (int k = 0; k < mos2grid::kCombinations; k++)
            std::printf("c%d %016llx\n", k, (unsigned long long)mos2grid::digest(k, count));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "-lines") == 0) {
        const int k = std::atoi(argv[2]);
        const long count = std::atol(argv[3]);
        const Mos2Inputs in = mos2grid::inputs(k);
        for (long n = 0; n < count; n++)
            std::printf("%s\n", mos2grid::line(k, in, mos2grid::bias(in, k, n), true).c_str());
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s table-file | -digest N | -lines K N\n", argv[0]);
        return 2;
    }
    std::FILE *f = std::fopen(argv[1], "w");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    for (const std::string &line : mos2grid::lines()) std::fprintf(f, "%s\n", line.c_str());
    return std::fclose(f) == 0 ? 0 : 1;
}
