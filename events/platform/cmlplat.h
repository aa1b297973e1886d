// The platform's part of loading code-model libraries: opening a library, finding its entry
// point, testing a file and listing the libraries of a folder. Windows and POSIX each build one.
#pragma once
#include <string>
#include <vector>

#if defined(_WIN32)
constexpr char CML_SEPARATOR = '\\';
constexpr const char *CML_LIBRARY_SUFFIX = ".DLL";
#else
constexpr char CML_SEPARATOR = '/';
constexpr const char *CML_LIBRARY_SUFFIX = ".so";
#endif
// The platform's code for a file that is not there.
constexpr int CML_NOT_FOUND = 2;

// The library, or null with the platform's error code.
void *cml_open_library(const char *path, int *error);
// The exported routine, or null with the platform's error code.
void *cml_library_entry(void *library, const char *name, int *error);
bool cml_file_exists(const char *path);
// The program file's path as the platform gives it; false when it has none.
bool cml_program_path(std::string &path);
// The current working directory; false when it cannot be read.
bool cml_working_directory(std::string &path);
// The names (without folder) of the folder's files that end in the library suffix, any case.
std::vector<std::string> cml_library_files(const std::string &folder);
