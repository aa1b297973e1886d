// Code-model libraries on Windows: DLLs through LoadLibraryA.
#if defined(_WIN32)
#include "events/platform/cmlplat.h"

#include <windows.h>

// Loads DLLs and answers the path questions needed to find them, through the ANSI calls of
// Windows. Failures come back as null with the system's error code, as false, or as an empty list.
void *cml_open_library(const char *path, int *error)
{
    HMODULE library = LoadLibraryA(path);
    // The code is fetched at once because a later system call may replace it.
    if (!library)
        *error = int(GetLastError());
    return (void *)library;
}

void *cml_library_entry(void *library, const char *name, int *error)
{
    FARPROC entry = GetProcAddress((HMODULE)library, name);
    if (!entry)
        *error = int(GetLastError());
    return (void *)entry;
}

bool cml_file_exists(const char *path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The program path is the command line's first word: an opening quote skipped, quotes read
// as blanks, up to the first blank or tab.
bool cml_program_path(std::string &path)
{
    const char *line = GetCommandLineA();
    if (!line)
        return false;
    if (*line == '"')
        line++;
    path.clear();
    for (; *line; line++) {
        char c = *line == '"' ? ' ' : *line;
        if (c == ' ' || c == '\t')
            break;
        path += c;
    }
    return !path.empty();
}

bool cml_working_directory(std::string &path)
{
    // Asked with no buffer, the call returns the size including the end mark; the second call
    // returns the length without it. C:\Sim gives 7 and then 6. A second result that is not
    // smaller means the directory changed in between to one that no longer fits.
    DWORD length = GetCurrentDirectoryA(0, nullptr);
    if (length == 0)
        return false;
    std::string buffer(length, '\0');
    DWORD written = GetCurrentDirectoryA(length, buffer.data());
    if (written == 0 || written >= length)
        return false;
    path.assign(buffer.data(), written);
    return true;
}

std::vector<std::string> cml_library_files(const std::string &folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    // The folder is empty or ends in a separator, as the pattern is appended directly. The first
    // match arrives with the handle, hence the loop that tests at its end.
    HANDLE search = FindFirstFileA((folder + "*" + CML_LIBRARY_SUFFIX).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}
#endif
