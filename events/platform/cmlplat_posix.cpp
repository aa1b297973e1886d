// Code-model libraries on POSIX systems: shared objects through dlopen.
#if !defined(_WIN32)
#include "events/platform/cmlplat.h"

#include <dirent.h>
#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// Loads shared objects and answers the path questions needed to find them. Failures come back as a
// null pointer with a code in *error, as false, or as an empty list; on success *error is not
// touched. The two path readers grow their buffers until the answer fits.
void *cml_open_library(const char *path, int *error)
{
    // a name without a folder would be looked up in the system's library path, not here
    std::string file = std::strchr(path, '/') ? path : std::string("./") + path;
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call, and RTLD_LOCAL
    // keeps one library's symbols from serving another's.
    void *library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        *error = cml_file_exists(path) ? 1 : CML_NOT_FOUND;
        const char *text = dlerror();
        if (text && *error != CML_NOT_FOUND)
            std::fprintf(stderr, "%s\n", text);
    }
    return library;
}

void *cml_library_entry(void *library, const char *name, int *error)
{
    void *entry = dlsym(library, name);
    if (!entry)
        *error = 127;  // the platform's code for a missing routine
    return entry;
}

bool cml_file_exists(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool cml_program_path(std::string &path)
{
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return false;
        // readlink cuts a long path silently and adds no end mark, so a completely filled buffer
        // counts as cut. A path of exactly 256 bytes is read again with 512.
        if (size_t(n) < buffer.size()) {
            path.assign(buffer.data(), size_t(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool cml_working_directory(std::string &path)
{
    std::vector<char> buffer(256);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return false;
        buffer.resize(buffer.size() * 2);
    }
    path = buffer.data();
    return true;
}

std::vector<std::string> cml_library_files(const std::string &folder)
{
    std::vector<std::string> names;
    // An empty folder means the current one. Otherwise it must end in a separator, since names are
    // appended directly. A file called just ".so" is left out, and the order is whatever readdir
    // gives.
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return names;
    size_t suffix = std::strlen(CML_LIBRARY_SUFFIX);
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > suffix && strcasecmp(name.c_str() + name.size() - suffix, CML_LIBRARY_SUFFIX) == 0 &&
            cml_file_exists((folder + name).c_str()))
            names.push_back(name);
    }
    closedir(dir);
    return names;
}
#endif
