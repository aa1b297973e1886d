// Writes the BSIM2 value table that test_bsim2 compares against: run it only when the evaluator's
// or the frame's results are meant to change, and check the difference of the file.
#include <cstdio>

#include "tests/devices/mosfet/bsim2grid.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s table-file\n", argv[0]);
        return 2;
    }
    std::FILE *f = std::fopen(argv[1], "w");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    for (const auto &lines : {bsim2grid::evaluator_lines(), bsim2grid::load_lines()})
        for (const std::string &line : lines) std::fprintf(f, "%s\n", line.c_str());
    return std::fclose(f) == 0 ? 0 : 1;
}
