// The check of a library image before the system loader: the test libraries whole and cut
// short, and the fields of a DLL's headers one at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "events/cmlimage.h"
#include "events/platform/cmlplat.h"

namespace {

std::vector<unsigned char> file_bytes(const std::string &path)
{
    std::vector<unsigned char> bytes;
    if (std::FILE *file = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(file)) != EOF;)
            bytes.push_back((unsigned char)c);
        std::fclose(file);
    }
    return bytes;
}

void put(std::vector<unsigned char> &b, size_t at, uint32_t value, int width)
{
    for (int k = 0; k < width; k++)
        b[at + k] = (unsigned char)(value >> (8 * k));
}

// A DLL of headers and one section of 16 bytes for this build's machine.
std::vector<unsigned char> small_dll()
{
    std::vector<unsigned char> b(0x200 + 16, 0);
    b[0] = 'M';
    b[1] = 'Z';
    put(b, 0x3c, 0x80, 4);
    put(b, 0x80, 0x4550, 4);
    put(b, 0x84, sizeof(void *) == 8 ? 0x8664 : 0x14c, 2);
    put(b, 0x86, 1, 2);     // sections
    put(b, 0x94, 224, 2);   // optional header
    put(b, 0x96, 0x2102, 2);  // a DLL
    put(b, 0x98 + 60, 0x200, 4);  // size of the headers
    const size_t section = 0x98 + 224;
    put(b, section + 16, 16, 4);
    put(b, section + 20, 0x200, 4);
    return b;
}

}  // namespace

TEST(CmlImage, TestLibrariesWholeAndCutShort)
{
    const std::vector<unsigned char> whole = file_bytes(std::string(VX_CML_DIR) + CML_SEPARATOR + "digmodels" +
                                                        CML_LIBRARY_SUFFIX);
    ASSERT_GT(whole.size(), 1000u);
    EXPECT_EQ(cml_image_fault(whole.data(), whole.size(), CML_IMAGE_KIND), nullptr);
    std::vector<size_t> cuts = {0, 16, 200, whole.size() / 3, whole.size() * 2 / 3};
    // a shared object ends with its section table; a DLL may end with data no loader maps
    if (CML_IMAGE_KIND == CmlImageKind::Elf)
        cuts.push_back(whole.size() - 1);
    for (size_t length : cuts)
        EXPECT_NE(cml_image_fault(whole.data(), length, CML_IMAGE_KIND), nullptr) << length;
    EXPECT_STREQ(cml_file_image_fault((std::string(VX_CML_DIR) + CML_SEPARATOR + "nosuch").c_str(), CML_IMAGE_KIND),
                 "cannot be opened");
    EXPECT_NE(cml_file_image_fault(VX_CML_DIR, CML_IMAGE_KIND), nullptr);  // a folder
}

TEST(CmlImage, DllHeaders)
{
    struct Case {
        const char *what;
        size_t at;
        uint32_t value;
        int width;
        const char *fault;
    };
    const Case cases[] = {
        {"no MZ", 0, 'X', 1, "not a DLL"},
        {"PE header past the end", 0x3c, 0x7fffffff, 4, "not a DLL"},
        {"another machine", 0x84, 0x1c0, 2, "a DLL for another machine"},
        {"a program, not a DLL", 0x96, 0x0102, 2, "not a DLL"},
        {"section table past the end", 0x86, 0xffff, 2, "truncated or damaged"},
        {"headers longer than the file", 0x98 + 60, 0x10000, 4, "truncated or damaged"},
        {"section data past the end", 0x98 + 224 + 20, 0x208, 4, "truncated or damaged"},
        {"section data at an offset that wraps", 0x98 + 224 + 20, 0xfffffff8, 4, "truncated or damaged"},
    };
    std::vector<unsigned char> dll = small_dll();
    EXPECT_EQ(cml_image_fault(dll.data(), dll.size(), CmlImageKind::Pe), nullptr);
    EXPECT_STREQ(cml_image_fault(dll.data(), dll.size(), CmlImageKind::Elf), "not a shared object");
    for (const Case &c : cases) {
        std::vector<unsigned char> bad = dll;
        put(bad, c.at, c.value, c.width);
        EXPECT_STREQ(cml_image_fault(bad.data(), bad.size(), CmlImageKind::Pe), c.fault) << c.what;
    }
}
