// The check of a code-model library image: the ELF and PE headers read byte by byte, so that
// both kinds are checked the same way on every build.
#include "events/cmlimage.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Bytes {
    const unsigned char *data;
    size_t size;
    bool big;  // byte order of the fields

    // Whether [offset, offset + count * width) lies inside the bytes, without overflow.
    bool holds(uint64_t offset, uint64_t count = 1, uint64_t width = 1) const
    {
        if (offset > size || (width && count > (size - offset) / width))
            return false;
        return true;
    }
    uint64_t field(uint64_t offset, int width) const
    {
        uint64_t value = 0;
        for (int k = 0; k < width; k++) {
            uint64_t byte = data[offset + (big ? k : width - 1 - k)];
            value = value << 8 | byte;
        }
        return value;
    }
};

const char *elf_fault(const Bytes &b)
{
    const bool wide = sizeof(void *) == 8;
    const int word = wide ? 8 : 4;
    if (!b.holds(0, wide ? 64 : 52) || b.data[0] != 0x7f || b.data[1] != 'E' || b.data[2] != 'L' ||
        b.data[3] != 'F')
        return "not a shared object";
    if (b.data[4] != (wide ? 2 : 1))
        return "a shared object of another word size";
    if (b.data[5] != (std::endian::native == std::endian::big ? 2 : 1))
        return "a shared object of another byte order";
    Bytes f = b;
    f.big = std::endian::native == std::endian::big;
    if (f.field(16, 2) != 3)  // ET_DYN
        return "not a shared object";
    const uint64_t phoff = f.field(wide ? 32 : 28, word);
    const uint64_t shoff = f.field(wide ? 40 : 32, word);
    const uint64_t phentsize = f.field(wide ? 54 : 42, 2);
    const uint64_t phnum = f.field(wide ? 56 : 44, 2);
    const uint64_t shentsize = f.field(wide ? 58 : 46, 2);
    const uint64_t shnum = f.field(wide ? 60 : 48, 2);
    if (phentsize != (wide ? 56u : 32u) || !phnum || !f.holds(phoff, phnum, phentsize))
        return "truncated or damaged";
    if (shnum && !f.holds(shoff, shnum, shentsize))
        return "truncated or damaged";
    for (uint64_t k = 0; k < phnum; k++) {
        const uint64_t at = phoff + k * phentsize;
        if (f.field(at, 4) != 1)  // PT_LOAD: the parts the loader maps
            continue;
        const uint64_t offset = f.field(at + (wide ? 8 : 4), word);
        const uint64_t length = f.field(at + (wide ? 32 : 16), word);
        if (!f.holds(offset, length))
            return "truncated or damaged";
    }
    return nullptr;
}

const char *pe_fault(const Bytes &b)
{
    if (!b.holds(0, 64) || b.data[0] != 'M' || b.data[1] != 'Z')
        return "not a DLL";
    const uint64_t pe = b.field(0x3c, 4);
    if (!b.holds(pe, 24) || b.field(pe, 4) != 0x4550)  // "PE\0\0"
        return "not a DLL";
    const uint64_t machine = b.field(pe + 4, 2);
    if (machine != (sizeof(void *) == 8 ? 0x8664u : 0x14cu))
        return "a DLL for another machine";
    if (!(b.field(pe + 22, 2) & 0x2000))  // IMAGE_FILE_DLL
        return "not a DLL";
    const uint64_t sections = b.field(pe + 6, 2);
    const uint64_t optional = b.field(pe + 20, 2);
    const uint64_t table = pe + 24 + optional;
    if (optional < 64 || !b.holds(pe + 24, optional) || !b.holds(table, sections, 40))
        return "truncated or damaged";
    if (!b.holds(0, b.field(pe + 24 + 60, 4)))  // SizeOfHeaders
        return "truncated or damaged";
    for (uint64_t k = 0; k < sections; k++) {
        const uint64_t at = table + k * 40;
        const uint64_t length = b.field(at + 16, 4);
        if (length && !b.holds(b.field(at + 20, 4), length))
            return "truncated or damaged";
    }
    return nullptr;
}

}  // namespace

const char *cml_image_fault(const unsigned char *bytes, size_t size, CmlImageKind kind)
{
    Bytes b{bytes, size, false};
    return kind == CmlImageKind::Elf ? elf_fault(b) : pe_fault(b);
}

const char *cml_file_image_fault(const char *path, CmlImageKind kind)
{
    std::FILE *file = std::fopen(path, "rb");
    if (!file)
        return "cannot be opened";
    std::vector<unsigned char> bytes;
    unsigned char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return "cannot be read";
    return cml_image_fault(bytes.data(), bytes.size(), kind);
}
