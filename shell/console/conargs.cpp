// Splitting the program's command line; the console and the Windows program share it.
#include "shell/console/conargs.h"

#include <filesystem>
#include <system_error>
#include <utility>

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
    // The whole name is kept: a cut one would name another file.
    std::string deck = argv.size() > 1 ? argv[1] : std::string();
    size_t slash = deck.find_last_of("\\/:");
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    // a '.' in the component's first position is no extension
    size_t dot = deck.find_last_of('.');
    std::string base = dot != std::string::npos && dot > start ? deck.substr(0, dot) : deck;
    std::string listing = base;
    std::string errors = base;
    listing.append(".OUT");
    errors.append(".ERR");
    return {argv.empty() ? std::string("raved3.exe") : argv[0], deck, "-o", listing, "-e", errors};
}

bool ParseCommandLine(const std::string &line, ConsoleArgs *args)
{
    args->runMode = line.find("/n") != std::string::npos ? 'n' : 'z';
    std::vector<std::string> argv = {"raved3.exe"};
    for (const std::string &w : SplitCommandLine(line))
        argv.push_back(w);
    if (argv.size() < 2)
        return false;  // no file dialog on the console
    return ParseCommandWords(argv, args, 0);
}

bool ParseCommandWords(std::vector<std::string> argv, ConsoleArgs *args, int billboardCommand)
{
    while (argv.size() > 1 && argv[1][0] == '-') {
        char letter = argv[1].size() > 1 ? static_cast<char>(argv[1][1] | 0x20) : '\0';
        if (letter == 'd')
            args->exceptionHandling = 0;
        else if (letter == 't')
            args->suppressMemoryFigures = 1;
        argv.erase(argv.begin() + 1);
    }
    // a deck named by an absolute POSIX path is the deck, not a mode word
    std::error_code ec;
    if (argv.size() > 1 && argv[1][0] == '/' && !std::filesystem::is_regular_file(argv[1], ec)) {
        args->runMode = argv[1].size() > 1 ? argv[1][1] : '\0';
        args->runOptionText = argv[1].size() > 2 ? argv[1].substr(2) : std::string();
        argv.erase(argv.begin() + 1);
    }
    if (billboardCommand == BATCH_EXIT_COMMAND) {
        args->runMode = 'x';
        args->runOptionText.assign(1, 'a');
    }
    if (argv.size() < 2)
        return false;
    if (argv.size() < 3)
        argv = DefaultOutputArgs(argv);
    if (args->deckPath.empty())
        args->deckPath = argv[1];
    args->argv = std::move(argv);
    return true;
}
