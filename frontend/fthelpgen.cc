// Build step: writes the help database of the command table beside the programs.
#include <cstdio>

#include "frontend/ftcmds.h"
#include "frontend/ftmain.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    return ft_helpwrite(argv[1]);
}
