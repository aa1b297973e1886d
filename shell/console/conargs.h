// The program's command line, read the same way by the console and the Windows program: words at
// blanks and tabs, the leading "-d"/"-t" words, the "/" mode word, and the default listing and
// error files beside a lone deck.
#pragma once
#include <string>
#include <vector>

struct ConsoleArgs {
    std::vector<std::string> argv;  // argument 0 "raved3.exe", then what the front end gets
    char runMode = 'z';             // 'n' when "/n" is anywhere in the line
    std::string runOptionText;      // the characters after the mode letter
    int exceptionHandling = 1;      // "-d" clears it
    int suppressMemoryFigures = 0;  // "-t" sets it
    std::string deckPath;
};

// A sibling's "run the batch and exit" request in the billboard's command byte.
constexpr int BATCH_EXIT_COMMAND = 1;

std::vector<std::string> SplitCommandLine(const std::string &line);
// The program name, the deck, "-o" and "-e" with the deck's name ending ".OUT" and ".ERR"; only
// the deck's last path component loses its extension.
std::vector<std::string> DefaultOutputArgs(const std::vector<std::string> &argv);
// Reads the whole command line; false when it names nothing to run.
bool ParseCommandLine(const std::string &line, ConsoleArgs *args);
// The steps after the split: argv holds the program name and at least one more word. A
// billboard command of BATCH_EXIT_COMMAND turns any mode into "/xa".
bool ParseCommandWords(std::vector<std::string> argv, ConsoleArgs *args, int billboardCommand);
