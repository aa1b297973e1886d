// The check of a code-model library file before the system loader maps it: a complete image of
// the platform's kind, since a truncated one makes the loader fault instead of failing.
#pragma once
#include <cstddef>

enum class CmlImageKind {
    Elf,  // a shared object of the program's word size and byte order
    Pe,   // a DLL for the program's machine
};

#if defined(_WIN32)
constexpr CmlImageKind CML_IMAGE_KIND = CmlImageKind::Pe;
#else
constexpr CmlImageKind CML_IMAGE_KIND = CmlImageKind::Elf;
#endif
// The error code given for a library that fails the check (the Windows code for a bad image).
constexpr int CML_BAD_IMAGE = 193;

// Null when the bytes are a complete image of the kind: the headers, and every part that the
// loader maps, inside them. Otherwise what is wrong.
const char *cml_image_fault(const unsigned char *bytes, size_t size, CmlImageKind kind);
// The same for a file, read whole; also a file that cannot be read.
const char *cml_file_image_fault(const char *path, CmlImageKind kind);
