// Writes damaged copies of a test library for the hostile-input table: each passes the checks of
// the headers alone and would make the system loader fault in its dynamic segment.
//   cmlcraft library folder  ->  folder/dynff.so, folder/dynstrings.so, folder/dynoutside.so
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/events/elfview.h"

namespace {

using elfview::get;
using elfview::put;
using elfview::wide;
using elfview::word;

bool write(const std::string &path, const std::vector<unsigned char> &b)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(b.data(), 1, b.size(), file) == b.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    std::vector<unsigned char> whole;
    if (std::FILE *file = std::fopen(argv[1], "rb")) {
        for (int c; (c = std::fgetc(file)) != EOF;)
            whole.push_back((unsigned char)c);
        std::fclose(file);
    }
    const size_t header = elfview::ElfView{whole}.segment(2);
    if (!header)
        return 1;
    const size_t offset = (size_t)get(whole, header + (wide ? 8 : 4), word);
    const size_t size = (size_t)get(whole, header + (wide ? 32 : 16), word);
    const std::string folder = std::string(argv[2]) + "/";
    const uint64_t outside = uint64_t(1) << (wide ? 40 : 30);

    std::vector<unsigned char> filled = whole;
    std::memset(&filled[offset], 0xff, size);
    std::vector<unsigned char> strings = whole;
    for (size_t at = offset; at + 2 * word <= offset + size && get(whole, at, word); at += 2 * word)
        if (get(whole, at, word) == 5)  // the string table
            put(strings, at + word, outside, word);
    std::vector<unsigned char> moved = whole;
    put(moved, header + (wide ? 16 : 8), outside, word);  // its address, outside every loaded segment
    return write(folder + "dynff.so", filled) && write(folder + "dynstrings.so", strings) &&
                   write(folder + "dynoutside.so", moved)
               ? 0
               : 1;
}
