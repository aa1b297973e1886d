// Fuzz target: typed command lines through the reader, the history and alias steps, variable
// substitution, word expansion and the vector-expression parser and evaluator, as a statement
// takes them before its command runs, within the dispatcher's counts of words. No command runs:
// a fuzzed line must not reach the system.
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "frontend/cpcommands.h"
#include "frontend/cpcsh.h"
#include "output/ftparse.h"
#include "frontend/ifsim.h"
#include "output/vecdefs.h"
#include "tests/fuzz/fuzzfront.h"

namespace {

bool set_up()
{
    fuzz_start_front_end();
    // something for the substitutions to find
    WordList *set = cp_readwords("width = 80 list = ( a b c )");
    com_set(set);
    cp_wlfree(set);
    WordList *alias = cp_readwords("echo");
    cp_aliasdefine("e", alias);
    cp_wlfree(alias);
    return true;
}

void one_line(const std::string &line)
{
    WordList *words = cp_parseline(line.c_str());
    words = cp_varsubst(words);
    if (words)
        words = cp_expandwords(words);
    if (!words || !words->word) {
        cp_wlfree(words);
        return;
    }
    cp_stripwords(words);
    // the words after the first, as print and let take their expressions; vector(n) and
    // unitvec(n) make n points up to the machine's free memory, which is no fault to find
    bool counted = line.find("vector") != std::string::npos || line.find("unitvec") != std::string::npos;
    // a command given more words than it takes (a brace expansion of thousands) is refused by
    // the dispatcher before any is evaluated; a word that names no command takes as many as any
    const CommandEntry *row = cp_findcommand(words->word);
    const int taken = cp_wllength(words->next);
    if (taken > (row ? row->maxArgs : CP_UNLIMITED) || (row && taken < row->minArgs)) {
        cp_wlfree(words);
        return;
    }
    if (WordList *rest = words->next) {
        ParseNode *trees = ft_parsewords(rest, 0);
        for (ParseNode *tree = trees; tree && !counted; tree = tree->next)
            ft_evaluate(tree);
        if (trees)
            ft_freetree(trees);
    }
    cp_wlfree(words);
    vec_gc();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = set_up();
    (void)ready;
    std::string text(reinterpret_cast<const char *>(data), size);
    size_t begin = 0;
    for (int lines = 0; begin <= text.size() && lines < 8; lines++) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        one_line(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return 0;
}
