// The program's folders and files, the editor's name, and temporary file names.
#include "base/ftpaths.h"

#include <cstdio>
#include <string>

#include "base/shellsvc.h"
#include "base/vtmem.h"

char *ft_exec_dir = nullptr;
char *ft_lib_dir = nullptr;
char *ft_news_file = nullptr;
char *ft_mfbcap_file = nullptr;
char *ft_help_dir = nullptr;
char *ft_script_dir = nullptr;
char *ft_program_path = nullptr;
char *ft_editor = nullptr;

char *ft_tempname(const char *prefix)
{
    // numbered from the clock and checked, so that no file of the user's is taken over
    unsigned number = TickCount();
    for (int tries = 0; tries < 10000; tries++, number++) {
        std::string name = std::string(prefix ? prefix : "sp") + std::to_string(number) + ".tmp";
        FILE *existing = std::fopen(name.c_str(), "r");
        if (!existing)
            return dup_string(name.c_str());
        std::fclose(existing);
    }
    return dup_string(prefix ? prefix : "sp");
}
