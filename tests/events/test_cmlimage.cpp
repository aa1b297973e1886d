// The check of a library image before the system loader: the test libraries whole and cut
// short, and the fields of a DLL's headers one at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "events/cmlimage.h"
#include "events/platform/cmlplat.h"
#include "tests/events/elfview.h"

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

using elfview::ElfView;
using elfview::get;
using elfview::put;
using elfview::wide;

const size_t optional_size = wide ? 240 : 224, directories = 0x98 + (wide ? 112 : 96);
const size_t section = 0x98 + optional_size;

// A DLL of headers and one section of 256 bytes at 0x1000 for this build's machine, whose
// import table names one routine of one library: the descriptor at 0x1000, the lookup and
// address lists at 0x1040 and 0x1060, the library's name at 0x1080, the routine's at 0x1090.
std::vector<unsigned char> small_dll()
{
    std::vector<unsigned char> b(0x300, 0);
    b[0] = 'M';
    b[1] = 'Z';
    put(b, 0x3c, 0x80, 4);
    put(b, 0x80, 0x4550, 4);
    put(b, 0x84, wide ? 0x8664 : 0x14c, 2);
    put(b, 0x86, 1, 2);                     // sections
    put(b, 0x94, (uint32_t)optional_size, 2);  // optional header
    put(b, 0x96, 0x2102, 2);                // a DLL
    put(b, 0x98, wide ? 0x20b : 0x10b, 2);  // its optional header's kind
    put(b, 0x98 + 60, 0x200, 4);            // size of the headers
    put(b, directories - 4, 16, 4);         // data directories
    put(b, directories + 8, 0x1000, 4);     // the imports
    put(b, directories + 12, 40, 4);
    put(b, section + 8, 0x100, 4);
    put(b, section + 12, 0x1000, 4);
    put(b, section + 16, 0x100, 4);
    put(b, section + 20, 0x200, 4);
    put(b, 0x200, 0x1040, 4);
    put(b, 0x200 + 12, 0x1080, 4);
    put(b, 0x200 + 16, 0x1060, 4);
    put(b, 0x240, 0x1090, 4);
    put(b, 0x260, 0x1090, 4);
    std::memcpy(&b[0x280], "k.dll", 6);
    std::memcpy(&b[0x292], "f", 2);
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
        {"section data past the end", section + 20, 0x208, 4, "truncated or damaged"},
        {"section data at an offset that wraps", section + 20, 0xfffffff8, 4, "truncated or damaged"},
        // the import tables the loader follows
        {"optional header of the other word size", 0x98, wide ? 0x10b : 0x20b, 2, "truncated or damaged"},
        {"directories past the optional header", directories - 4, 17, 4, "truncated or damaged"},
        {"imports outside every section", directories + 8, 0x5000, 4, "truncated or damaged"},
        {"imports that run to the end of the section", 0x200 + 20 + 12, 0x1080, 4, "truncated or damaged"},
        {"a library name outside every section", 0x200 + 12, 0x2000, 4, "truncated or damaged"},
        {"a routine list outside every section", 0x200, 0x3000, 4, "truncated or damaged"},
        {"a routine list that runs past the end of the section", 0x200, 0x10fe, 4, "truncated or damaged"},
        {"a routine name outside every section", 0x240, 0x4000, 4, "truncated or damaged"},
        {"a library name that ends after its section", 0x2fc, 0x61616161, 4, nullptr},
    };
    std::vector<unsigned char> dll = small_dll();
    EXPECT_EQ(cml_image_fault(dll.data(), dll.size(), CmlImageKind::Pe), nullptr);
    EXPECT_STREQ(cml_image_fault(dll.data(), dll.size(), CmlImageKind::Elf), "not a shared object");
    for (const Case &c : cases) {
        std::vector<unsigned char> bad = dll;
        put(bad, c.at, c.value, c.width);
        EXPECT_STREQ(cml_image_fault(bad.data(), bad.size(), CmlImageKind::Pe), c.fault) << c.what;
    }
    // the last bytes of the section are no name while nothing points at them; then one that
    // does is refused
    std::vector<unsigned char> unended = dll;
    put(unended, 0x2fc, 0x61616161, 4);
    put(unended, 0x200 + 12, 0x10fc, 4);
    EXPECT_STREQ(cml_image_fault(unended.data(), unended.size(), CmlImageKind::Pe), "truncated or damaged");
}

// Shared objects that pass the headers' check but make the loader fault in their dynamic
// segment: each is refused before the loader sees it.
TEST(CmlImage, DynamicSegmentOfASharedObject)
{
    if (CML_IMAGE_KIND != CmlImageKind::Elf)
        GTEST_SKIP() << "the libraries of this build are DLLs";
    std::vector<unsigned char> whole = file_bytes(std::string(VX_CML_DIR) + CML_SEPARATOR + "digmodels" +
                                                  CML_LIBRARY_SUFFIX);
    ASSERT_EQ(cml_image_fault(whole.data(), whole.size(), CmlImageKind::Elf), nullptr);
    const int word = wide ? 8 : 4;
    ElfView view{whole};
    const size_t dynamic = view.segment(2);
    ASSERT_NE(dynamic, 0u);
    ASSERT_NE(view.entry(5), 0u);  // the string table
    ASSERT_NE(view.entry(6), 0u);  // the symbol table
    const size_t symbols = view.offset_of(get(whole, view.entry(6), word));
    ASSERT_NE(symbols, 0u);

    struct Case {
        const char *what;
        size_t at;  // 0: the whole dynamic segment is filled with 0xff
        uint64_t value;
        int width;
    };
    const uint64_t outside = uint64_t(1) << (wide ? 40 : 30);
    const Case cases[] = {
        {"a dynamic segment of 0xff bytes", 0, 0, 0},
        {"a string table outside the image", view.entry(5), outside, word},
        {"a string table longer than the image", view.entry(10), outside, word},
        {"a symbol table outside the image", view.entry(6), outside, word},
        {"a dynamic segment outside every loaded one", dynamic + (wide ? 16 : 8), outside, word},
        {"a symbol named past the string table", symbols + (wide ? 24 : 16), 0x7fffffff, 4},
        {"no dynamic segment", dynamic, 6, 4},  // made a program header table's own entry
    };
    for (const Case &c : cases) {
        std::vector<unsigned char> bad = whole;
        if (c.at)
            put(bad, c.at, c.value, c.width);
        else
            std::memset(&bad[view.field(dynamic, 0)], 0xff, (size_t)view.field(dynamic, 2));
        EXPECT_STREQ(cml_image_fault(bad.data(), bad.size(), CmlImageKind::Elf), "truncated or damaged") << c.what;
    }
}

// A file is read a range at a time: a large file that holds a sound library at its start is
// checked by its headers and tables alone, and the same bytes give the same answer as in memory.
TEST(CmlImage, FileReadByTheRangesChecked)
{
    const std::string library = std::string(VX_CML_DIR) + CML_SEPARATOR + "digmodels" + CML_LIBRARY_SUFFIX;
    EXPECT_EQ(cml_file_image_fault(library.c_str(), CML_IMAGE_KIND), nullptr);
    std::vector<unsigned char> bytes = file_bytes(library);
    const std::string copy = testing::TempDir() + "cmlimage_damaged" + CML_LIBRARY_SUFFIX;
    std::vector<unsigned char> damaged = CML_IMAGE_KIND == CmlImageKind::Pe ? small_dll() : bytes;
    if (CML_IMAGE_KIND == CmlImageKind::Pe) {
        put(damaged, directories + 8, 0x5000, 4);
    } else {
        ElfView view{damaged};
        put(damaged, view.entry(6), uint64_t(1) << 30, wide ? 8 : 4);
    }
    if (std::FILE *file = std::fopen(copy.c_str(), "wb")) {
        std::fwrite(damaged.data(), 1, damaged.size(), file);
        std::fclose(file);
    }
    EXPECT_STREQ(cml_file_image_fault(copy.c_str(), CML_IMAGE_KIND), "truncated or damaged");
    std::remove(copy.c_str());
}
