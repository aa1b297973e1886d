// The converter's console program.
#include "retab/retab.h"

#include <iostream>

int main(int argc, char **argv)
{
    return retab_main(argc, argv, std::cout);
}
