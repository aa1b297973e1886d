// The check of a code-model library image: the ELF and PE headers, and the tables the system
// loader follows from them, read field by field from memory or from the file, so that both kinds
// are checked the same way on every build and a file costs only the bytes that are checked.
#include "events/cmlimage.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/platform/osport.h"

namespace {

constexpr const char *DAMAGED = "truncated or damaged";

// Where the bytes come from: a buffer, or a file read a range at a time.
class Image {
public:
    explicit Image(uint64_t size) : size(size) {}
    virtual ~Image() = default;
    // Whether [offset, offset + count * width) lies inside the image, without overflow.
    bool holds(uint64_t offset, uint64_t count = 1, uint64_t width = 1) const
    {
        return offset <= size && (!width || count <= (size - offset) / width);
    }
    // The bytes at offset; false when they are not all inside the image or cannot be read.
    bool read(uint64_t offset, unsigned char *out, size_t n) const { return holds(offset, n) && fetch(offset, out, n); }

    const uint64_t size;

private:
    virtual bool fetch(uint64_t offset, unsigned char *out, size_t n) const = 0;
};

class MemoryImage : public Image {
public:
    MemoryImage(const unsigned char *data, size_t size) : Image(size), data(data) {}

private:
    bool fetch(uint64_t offset, unsigned char *out, size_t n) const override
    {
        std::memcpy(out, data + offset, n);
        return true;
    }
    const unsigned char *data;
};

// Reads go through a window of the file, so that the fields of one table cost one read.
class FileImage : public Image {
public:
    FileImage(std::FILE *file, uint64_t size) : Image(size), file(file) {}
    mutable bool failed = false;  // a read the system refused

private:
    bool fetch(uint64_t offset, unsigned char *out, size_t n) const override
    {
        if (offset < windowStart || offset - windowStart > windowLength || n > windowLength - (offset - windowStart)) {
            const uint64_t start = offset & ~uint64_t(4095);
            const uint64_t rest = size - start;
            const size_t length = (size_t)(rest < sizeof window ? rest : sizeof window);
            if (n > length - (offset - start)) {
                os_seek(file, (int64_t)offset, SEEK_SET);  // larger than the window: read as it is
                failed = failed || std::fread(out, 1, n, file) != n;
                return !failed;
            }
            os_seek(file, (int64_t)start, SEEK_SET);
            windowStart = start;
            windowLength = std::fread(window, 1, length, file);
            if (windowLength != length) {
                failed = true;
                return false;
            }
        }
        std::memcpy(out, window + (offset - windowStart), n);
        return true;
    }
    std::FILE *file;
    mutable unsigned char window[65536];
    mutable uint64_t windowStart = 0;
    mutable size_t windowLength = 0;
};

// Fields of one byte order; a field outside the image reads as 0 and marks the reader bad.
struct Fields {
    const Image &image;
    bool big = false;
    bool bad = false;

    uint64_t get(uint64_t offset, int width)
    {
        unsigned char bytes[8];
        if (!image.read(offset, bytes, (size_t)width)) {
            bad = true;
            return 0;
        }
        uint64_t value = 0;
        for (int k = 0; k < width; k++)
            value = value << 8 | bytes[big ? k : width - 1 - k];
        return value;
    }
    // Calls each(offset of the record) for count records of width bytes from offset; stops at
    // the first for which each gives false. True when every record was inside the image and each
    // gave true for all of them.
    template <typename Each>
    bool records(uint64_t offset, uint64_t count, uint64_t width, Each each)
    {
        if (!width || !image.holds(offset, count, width))
            return false;
        for (uint64_t k = 0; k < count; k++)
            if (!each(offset + k * width) || bad)
                return false;
        return true;
    }
};

// ---- ELF ----

struct Segment {
    uint64_t offset, vaddr, fileSize, memSize;
};

struct Elf {
    Fields &f;
    bool wide;
    std::vector<Segment> loads;

    int word() const { return wide ? 8 : 4; }

    // The file offset of [address, address + length) in the file part of one loaded segment.
    bool map(uint64_t address, uint64_t length, uint64_t *offset) const
    {
        for (const Segment &s : loads) {
            if (address < s.vaddr || address - s.vaddr > s.fileSize || length > s.fileSize - (address - s.vaddr))
                continue;
            *offset = s.offset + (address - s.vaddr);
            return true;
        }
        return false;
    }
    // Whether address lies in the memory of a loaded segment (relocations write there).
    bool in_memory(uint64_t address, uint64_t length) const
    {
        for (const Segment &s : loads)
            if (address >= s.vaddr && address - s.vaddr <= s.memSize && length <= s.memSize - (address - s.vaddr))
                return true;
        return false;
    }
};

// The tables of the dynamic segment that the loader reads.
struct Dynamic {
    uint64_t strtab = 0, strsz = 0, symtab = 0, syment = 0, hash = 0, gnuHash = 0;
    uint64_t rela = 0, relasz = 0, rel = 0, relsz = 0, jmprel = 0, pltrelsz = 0, pltrel = 0;
    uint64_t initArray = 0, initArraySize = 0, finiArray = 0, finiArraySize = 0, init = 0, fini = 0;
    uint64_t largestName = 0;  // of the names the entries give as string table offsets
    bool hasStrtab = false, hasSymtab = false, hasNames = false;
};

bool read_dynamic(Elf &e, uint64_t offset, uint64_t size, Dynamic *d)
{
    const uint64_t entry = e.wide ? 16 : 8;
    bool ended = false;
    e.f.records(offset, size / entry, entry, [&](uint64_t at) {
        const uint64_t tag = e.f.get(at, e.word());
        const uint64_t value = e.f.get(at + e.word(), e.word());
        switch (tag) {
        case 0: ended = true; return false;
        case 1: case 14: case 15: case 29:  // needed, soname, rpath, runpath
            d->hasNames = true;
            d->largestName = value > d->largestName ? value : d->largestName;
            break;
        case 2: d->pltrelsz = value; break;
        case 4: d->hash = value; break;
        case 5: d->strtab = value; d->hasStrtab = true; break;
        case 6: d->symtab = value; d->hasSymtab = true; break;
        case 7: d->rela = value; break;
        case 8: d->relasz = value; break;
        case 10: d->strsz = value; break;
        case 11: d->syment = value; break;
        case 12: d->init = value; break;
        case 13: d->fini = value; break;
        case 17: d->rel = value; break;
        case 18: d->relsz = value; break;
        case 20: d->pltrel = value; break;
        case 23: d->jmprel = value; break;
        case 25: d->initArray = value; break;
        case 26: d->finiArray = value; break;
        case 27: d->initArraySize = value; break;
        case 28: d->finiArraySize = value; break;
        case 0x6ffffef5: d->gnuHash = value; break;
        default: break;
        }
        return true;
    });
    return ended && !e.f.bad;
}

// The number of symbols, from the hash table the loader searches; 0 when there is none or it
// is damaged.
uint64_t symbol_count(Elf &e, const Dynamic &d)
{
    uint64_t at = 0;
    if (d.hash) {
        if (!e.map(d.hash, 8, &at))
            return 0;
        const uint64_t buckets = e.f.get(at, 4), chains = e.f.get(at + 4, 4);
        uint64_t whole = 0;
        return e.map(d.hash, 8 + 4 * (buckets + chains), &whole) ? chains : 0;
    }
    if (!d.gnuHash || !e.map(d.gnuHash, 16, &at))
        return 0;
    const uint64_t buckets = e.f.get(at, 4), first = e.f.get(at + 4, 4), bloom = e.f.get(at + 8, 4);
    const uint64_t bucketsAt = d.gnuHash + 16 + bloom * e.word();
    uint64_t offset = 0;
    if (!buckets || !e.map(bucketsAt, 4 * buckets, &offset))
        return 0;
    // the highest bucket's chain runs to the last symbol: it ends at a hash with its low bit set
    uint64_t highest = 0;
    if (!e.f.records(offset, buckets, 4, [&](uint64_t where) {
            const uint64_t symbol = e.f.get(where, 4);
            highest = symbol > highest ? symbol : highest;
            return true;
        }))
        return 0;
    if (highest < first)
        return first;
    const uint64_t chainAt = bucketsAt + 4 * buckets + 4 * (highest - first);
    for (uint64_t k = 0;; k++) {
        uint64_t where = 0;
        if (!e.map(chainAt + 4 * k, 4, &where))
            return 0;
        if (e.f.get(where, 4) & 1)
            return highest + k + 1;
    }
}

// Relocations of entry bytes each: their places in the image; *symbols rises to one past the
// highest symbol they name.
bool relocations_sound(Elf &e, uint64_t address, uint64_t size, uint64_t entry, uint64_t *symbols)
{
    if (!size)
        return true;
    uint64_t offset = 0;
    if (!address || size % entry || !e.map(address, size, &offset))
        return false;
    return e.f.records(offset, size / entry, entry, [&](uint64_t at) {
        const uint64_t place = e.f.get(at, e.word());
        const uint64_t info = e.f.get(at + e.word(), e.word());
        const uint64_t symbol = e.wide ? info >> 32 : info >> 8;
        *symbols = symbol >= *symbols ? symbol + 1 : *symbols;
        return e.in_memory(place, e.word());
    });
}

const char *dynamic_fault(Elf &e, const Segment &segment)
{
    uint64_t offset = 0;
    if (!e.f.image.holds(segment.offset, segment.fileSize) || !e.map(segment.vaddr, segment.fileSize, &offset))
        return DAMAGED;
    Dynamic d;
    if (!read_dynamic(e, offset, segment.fileSize, &d) || !d.hasStrtab || !d.hasSymtab || !d.strsz)
        return DAMAGED;
    // every name ends inside the string table
    uint64_t strings = 0;
    unsigned char last = 1;
    if (!e.map(d.strtab, d.strsz, &strings) || !e.f.image.read(strings + d.strsz - 1, &last, 1) || last != 0 ||
        (d.hasNames && d.largestName >= d.strsz))
        return DAMAGED;
    const uint64_t symbolSize = e.wide ? 24 : 16;
    if (d.syment && d.syment != symbolSize)
        return DAMAGED;
    // the symbols the loader reads: those its hash table reaches and those the relocations name
    uint64_t symbols = symbol_count(e, d);
    if (!symbols)
        return DAMAGED;
    const uint64_t rela = e.wide ? 24 : 12, rel = e.wide ? 16 : 8;
    if (!relocations_sound(e, d.rela, d.relasz, rela, &symbols) ||
        !relocations_sound(e, d.rel, d.relsz, rel, &symbols) ||
        !relocations_sound(e, d.jmprel, d.pltrelsz, d.pltrel == 17 ? rel : rela, &symbols))
        return DAMAGED;
    uint64_t table = 0;
    if (symbols > UINT64_MAX / symbolSize || !e.map(d.symtab, symbols * symbolSize, &table))
        return DAMAGED;
    bool names = e.f.records(table, symbols, symbolSize, [&](uint64_t at) {
        return e.f.get(at, 4) < d.strsz;
    });
    if (!names)
        return DAMAGED;
    uint64_t unused = 0;
    if ((d.initArraySize && !e.map(d.initArray, d.initArraySize, &unused)) ||
        (d.finiArraySize && !e.map(d.finiArray, d.finiArraySize, &unused)) ||
        (d.init && !e.in_memory(d.init, 1)) || (d.fini && !e.in_memory(d.fini, 1)))
        return DAMAGED;
    return nullptr;
}

const char *elf_fault(const Image &image)
{
    const bool wide = sizeof(void *) == 8;
    const int word = wide ? 8 : 4;
    unsigned char ident[6];
    if (!image.holds(0, wide ? 64 : 52) || !image.read(0, ident, sizeof ident) || ident[0] != 0x7f ||
        ident[1] != 'E' || ident[2] != 'L' || ident[3] != 'F')
        return "not a shared object";
    if (ident[4] != (wide ? 2 : 1))
        return "a shared object of another word size";
    if (ident[5] != (std::endian::native == std::endian::big ? 2 : 1))
        return "a shared object of another byte order";
    Fields f{image, std::endian::native == std::endian::big};
    if (f.get(16, 2) != 3)  // ET_DYN
        return "not a shared object";
    const uint64_t phoff = f.get(wide ? 32 : 28, word);
    const uint64_t shoff = f.get(wide ? 40 : 32, word);
    const uint64_t phentsize = f.get(wide ? 54 : 42, 2);
    const uint64_t phnum = f.get(wide ? 56 : 44, 2);
    const uint64_t shentsize = f.get(wide ? 58 : 46, 2);
    const uint64_t shnum = f.get(wide ? 60 : 48, 2);
    if (phentsize != (wide ? 56u : 32u) || !phnum || !image.holds(phoff, phnum, phentsize))
        return DAMAGED;
    if (shnum && !image.holds(shoff, shnum, shentsize))
        return DAMAGED;
    Elf e{f, wide, {}};
    std::vector<Segment> dynamics;
    f.records(phoff, phnum, phentsize, [&](uint64_t at) {
        const uint64_t type = f.get(at, 4);
        Segment s;
        s.offset = f.get(at + (wide ? 8 : 4), word);
        s.vaddr = f.get(at + (wide ? 16 : 8), word);
        s.fileSize = f.get(at + (wide ? 32 : 16), word);
        s.memSize = f.get(at + (wide ? 40 : 20), word);
        if (type == 1)  // PT_LOAD: the parts the loader maps
            e.loads.push_back(s);
        else if (type == 2)  // PT_DYNAMIC: what it reads to link them
            dynamics.push_back(s);
        return true;
    });
    if (f.bad)
        return DAMAGED;
    for (const Segment &s : e.loads)
        if (!image.holds(s.offset, s.fileSize) || s.memSize < s.fileSize)
            return DAMAGED;
    // a code-model library is linked at load time: one dynamic segment, inside a loaded one
    if (dynamics.size() != 1)
        return DAMAGED;
    return dynamic_fault(e, dynamics[0]);
}

// ---- PE ----

struct PeSection {
    uint64_t start, raw, data;  // its virtual address, raw data size and file offset
};

struct Pe {
    Fields &f;
    uint64_t headers;
    std::vector<PeSection> sections;

    // The file offset of rva in the headers or in one section's raw data, and the bytes from there
    // to the end of that part.
    bool map(uint64_t rva, uint64_t *offset, uint64_t *room) const
    {
        if (rva < headers) {
            *offset = rva;
            *room = headers - rva;
            return true;
        }
        for (const PeSection &s : sections) {
            if (rva >= s.start && rva - s.start < s.raw) {
                *offset = s.data + (rva - s.start);
                *room = s.raw - (rva - s.start);
                return true;
            }
        }
        return false;
    }
    bool map(uint64_t rva, uint64_t length, uint64_t *offset) const
    {
        uint64_t room = 0;
        return map(rva, offset, &room) && length <= room;
    }
    // A name at rva that ends inside the part that holds it.
    bool name(uint64_t rva) const
    {
        uint64_t at = 0, room = 0;
        if (!map(rva, &at, &room))
            return false;
        unsigned char text[4096];
        const size_t length = (size_t)(room < sizeof text ? room : sizeof text);
        return f.image.read(at, text, length) && std::memchr(text, 0, length);
    }
};

// The import descriptors, their library names and the names of the routines they import.
bool imports_sound(Pe &p, uint64_t rva, bool wide)
{
    const uint64_t thunk = wide ? 8 : 4;
    for (uint64_t k = 0;; k++) {
        uint64_t at = 0;
        if (!p.map(rva + 20 * k, 20, &at))
            return false;
        const uint64_t lookup = p.f.get(at, 4), nameRva = p.f.get(at + 12, 4), bound = p.f.get(at + 16, 4);
        if (!nameRva && !bound)
            return !p.f.bad;
        if (!p.name(nameRva))
            return false;
        const uint64_t first = lookup ? lookup : bound;
        for (uint64_t n = 0;; n++) {
            uint64_t where = 0;
            if (!p.map(first + thunk * n, thunk, &where))
                return false;
            const uint64_t entry = p.f.get(where, (int)thunk);
            if (!entry)
                break;
            const bool ordinal = entry >> (thunk * 8 - 1);
            if (!ordinal && !p.name((entry & 0x7fffffff) + 2))
                return false;
        }
    }
}

const char *pe_fault(const Image &image)
{
    Fields f{image, false};
    unsigned char mz[2];
    if (!image.holds(0, 64) || !image.read(0, mz, 2) || mz[0] != 'M' || mz[1] != 'Z')
        return "not a DLL";
    const uint64_t pe = f.get(0x3c, 4);
    if (!image.holds(pe, 24) || f.get(pe, 4) != 0x4550)  // "PE\0\0"
        return "not a DLL";
    const bool wide = sizeof(void *) == 8;
    const uint64_t machine = f.get(pe + 4, 2);
    if (machine != (wide ? 0x8664u : 0x14cu))
        return "a DLL for another machine";
    if (!(f.get(pe + 22, 2) & 0x2000))  // IMAGE_FILE_DLL
        return "not a DLL";
    const uint64_t sections = f.get(pe + 6, 2);
    const uint64_t optional = f.get(pe + 20, 2);
    const uint64_t table = pe + 24 + optional;
    if (optional < 64 || !image.holds(pe + 24, optional) || !image.holds(table, sections, 40))
        return DAMAGED;
    const uint64_t headers = f.get(pe + 24 + 60, 4);  // SizeOfHeaders
    if (!image.holds(0, headers))
        return DAMAGED;
    for (uint64_t k = 0; k < sections; k++) {
        const uint64_t at = table + k * 40;
        const uint64_t length = f.get(at + 16, 4);
        if (length && !image.holds(f.get(at + 20, 4), length))
            return DAMAGED;
    }
    // the data directories of the optional header's kind; the second one locates the imports
    const uint64_t magic = f.get(pe + 24, 2);
    const uint64_t directories = magic == 0x20b ? 112 : 96;
    if (magic != (wide ? 0x20bu : 0x10bu) || optional < directories)
        return DAMAGED;
    const uint64_t count = f.get(pe + 24 + directories - 4, 4);
    if (count > (optional - directories) / 8)
        return DAMAGED;
    Pe p{f, headers, {}};
    for (uint64_t k = 0; k < sections; k++) {
        const uint64_t at = table + k * 40;
        p.sections.push_back({f.get(at + 12, 4), f.get(at + 16, 4), f.get(at + 20, 4)});
    }
    if (count >= 2) {
        const uint64_t imports = f.get(pe + 24 + directories + 8, 4);
        if (imports && !imports_sound(p, imports, wide))
            return DAMAGED;
    }
    return f.bad ? DAMAGED : nullptr;
}

const char *image_fault(const Image &image, CmlImageKind kind)
{
    return kind == CmlImageKind::Elf ? elf_fault(image) : pe_fault(image);
}

}  // namespace

const char *cml_image_fault(const unsigned char *bytes, size_t size, CmlImageKind kind)
{
    return image_fault(MemoryImage(bytes, size), kind);
}

const char *cml_file_image_fault(const char *path, CmlImageKind kind)
{
    std::FILE *file = std::fopen(path, "rb");
    if (!file)
        return "cannot be opened";
    os_seek(file, 0, SEEK_END);
    const int64_t size = os_tell(file);
    const bool sized = size >= 0 && !std::ferror(file);
    FileImage image(file, sized ? (uint64_t)size : 0);
    const char *fault = sized ? image_fault(image, kind) : nullptr;
    const bool failed = !sized || image.failed || std::ferror(file) != 0;
    std::fclose(file);
    return failed ? "cannot be read" : fault;
}
