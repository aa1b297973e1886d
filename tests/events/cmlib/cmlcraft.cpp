// Writes damaged copies of a test library for the hostile-input table: each passes the checks of
// the headers alone and would make the system loader fault in its dynamic segment.
//   cmlcraft library folder  ->  folder/dynff.so, folder/dynstrings.so, folder/dynoutside.so
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const bool wide = sizeof(void *) == 8;
const int word = wide ? 8 : 4;

uint64_t get(const std::vector<unsigned char> &b, size_t at, int width)
{
    uint64_t value = 0;
    for (int k = width - 1; k >= 0; k--)
        value = value << 8 | b[at + k];
    return value;
}

void put(std::vector<unsigned char> &b, size_t at, uint64_t value, int width)
{
    for (int k = 0; k < width; k++)
        b[at + k] = (unsigned char)(value >> (8 * k));
}

size_t dynamic_header(const std::vector<unsigned char> &b)
{
    const size_t first = (size_t)get(b, wide ? 32 : 28, word), count = (size_t)get(b, wide ? 56 : 44, 2);
    for (size_t k = 0; k < count; k++) {
        const size_t at = first + k * (wide ? 56 : 32);
        if (get(b, at, 4) == 2)
            return at;
    }
    return 0;
}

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
    const size_t header = whole.size() > 64 ? dynamic_header(whole) : 0;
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
