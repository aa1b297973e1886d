// The text file converter: copies a file and writes a line feed after every carriage return.
#pragma once
#include <ostream>

// Runs the converter on a command line (argc counts the program name); messages go to
// `console`. Gives the exit status: 0 after a copy, 1 when nothing was copied.
int retab_main(int argc, const char *const *argv, std::ostream &console);
