// Splitting the console program's command line the way the Windows program splits its own.
#include "shell/console/conargs.h"

std::vector<std::string> SplitCommandLine(const std::string &line)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

std::vector<std::string> DefaultOutputArgs(const std::vector<std::string> &argv)
{
    std::string deck = argv.size() > 1 ? argv[1].substr(0, 255) : std::string();
    std::string base = deck;
    // a '.' in the first position is no extension
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot >= 1)
        base.resize(dot);
    return {argv.empty() ? std::string("raved3.exe") : argv[0], deck, "-o", base + ".OUT", "-e",
            base + ".ERR"};
}

bool ParseCommandLine(const std::string &line, ConsoleArgs *args)
{
    args->runMode = line.find("/n") != std::string::npos ? 'n' : 'z';
    std::vector<std::string> argv = {"raved3.exe"};
    for (const std::string &w : SplitCommandLine(line))
        argv.push_back(w);
    if (argv.size() < 2)
        return false;  // no file dialog on the console
    while (argv.size() > 1 && argv[1][0] == '-') {
        char letter = argv[1].size() > 1 ? static_cast<char>(argv[1][1] | 0x20) : '\0';
        if (letter == 'd')
            args->exceptionHandling = 0;
        else if (letter == 't')
            args->suppressMemoryFigures = 1;
        argv.erase(argv.begin() + 1);
    }
    if (argv.size() > 1 && argv[1][0] == '/') {
        args->runMode = argv[1].size() > 1 ? argv[1][1] : '\0';
        args->runOptionText = argv[1].size() > 2 ? argv[1].substr(2) : std::string();
        argv.erase(argv.begin() + 1);
    }
    if (argv.size() < 2)
        return false;
    if (argv.size() < 3)
        argv = DefaultOutputArgs(argv);
    if (args->deckPath.empty())
        args->deckPath = argv[1];
    args->argv = argv;
    return true;
}
