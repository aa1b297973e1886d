// Reading and patching a native shared object's fields in its bytes, for the tests that craft
// damaged copies of a library: program headers, file offsets of addresses, dynamic entries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace elfview {

inline const bool wide = sizeof(void *) == 8;
inline const int word = wide ? 8 : 4;

// Little-endian fields, as the native builds have them.
inline uint64_t get(const std::vector<unsigned char> &b, size_t at, int width)
{
    uint64_t value = 0;
    for (int k = width - 1; k >= 0; k--)
        value = value << 8 | b[at + k];
    return value;
}

inline void put(std::vector<unsigned char> &b, size_t at, uint64_t value, int width)
{
    for (int k = 0; k < width; k++)
        b[at + k] = (unsigned char)(value >> (8 * k));
}

struct ElfView {
    const std::vector<unsigned char> &b;

    size_t header(size_t k) const { return (size_t)get(b, wide ? 32 : 28, word) + k * (wide ? 56 : 32); }
    size_t count() const { return b.size() > 64 ? (size_t)get(b, wide ? 56 : 44, 2) : 0; }
    // of the program header at: 0 its offset, 1 its address, 2 its file size
    uint64_t field(size_t at, int which) const
    {
        const size_t places[2][3] = {{4, 8, 16}, {8, 16, 32}};
        return get(b, at + places[wide][which], word);
    }
    // the first program header of the type (2: the dynamic segment); 0 when there is none
    size_t segment(uint32_t type) const
    {
        for (size_t k = 0; k < count(); k++)
            if (get(b, header(k), 4) == type)
                return header(k);
        return 0;
    }
    size_t offset_of(uint64_t address) const
    {
        for (size_t k = 0; k < count(); k++) {
            size_t at = header(k);
            if (get(b, at, 4) == 1 && address >= field(at, 1) && address < field(at, 1) + field(at, 2))
                return (size_t)(field(at, 0) + address - field(at, 1));
        }
        return 0;
    }
    // the file offset of the value of the dynamic entry with the tag; 0 when there is none
    size_t entry(uint64_t tag) const
    {
        size_t dynamic = segment(2);
        if (!dynamic)
            return 0;
        for (size_t at = (size_t)field(dynamic, 0); get(b, at, word); at += 2 * word)
            if (get(b, at, word) == tag)
                return at + word;
        return 0;
    }
};

}  // namespace elfview
