// Windows shell: programs started for the edit and shell commands run through the command
// processor without a console window of their own, and the program waits for them.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "shell/win32/winshell.h"

static std::string command_processor()
{
    const char *comspec = std::getenv("COMSPEC");
    return comspec && *comspec ? comspec : "cmd.exe";
}

int WinRunCommand(const char *command)
{
    std::string processor = command_processor();
    if (!command)
        return SearchPathA(nullptr, processor.c_str(), nullptr, 0, nullptr, nullptr) != 0 ||
               GetFileAttributesA(processor.c_str()) != INVALID_FILE_ATTRIBUTES;
    std::string line;
    line.append(1, '"').append(processor).append("\" /c ").append(command);
    std::vector<char> writable(line.begin(), line.end());
    writable.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    BOOL known = GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return known ? (int)code : -1;
}
