// The echo command: the words, unquoted and joined by blanks, on the output stream.
#include <cstring>
#include <string>

#include "frontend/cpcommands.h"
#include "frontend/cpdefs.h"
#include "kernel/vtmem.h"
#include "shell/shellsvc.h"

void com_echo(WordList *args)
{
    bool newline = true;
    if (args && args->word && std::strcmp(args->word, "-n") == 0) {
        newline = false;
        args = args->next;
    }
    std::string text;
    for (const WordList *a = args; a; a = a->next) {
        char *bare = cp_dequote(a->word ? a->word : "");
        if (!text.empty() || a != args)
            text += ' ';
        text += bare ? bare : "";
        vtmem_free(&bare);
    }
    if (newline)
        text += '\n';
    StreamPuts(text.c_str(), OutputStream);
}
