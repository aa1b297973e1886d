// The built-in 12-state digital node type: codes, resolution, inversion and the output forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "base/vtmem.h"
#include "events/udninfo.h"

// Exercises the built-in digital node type through the function pointers of its UdnInfo record. A
// value pairs a state (0, 1 or U) with a strength (s, r, z or u), and the helpers translate
// between such pairs and two-character names so that the tables can be written in names. The
// resolving helper builds driver values from names, passes pointers to them to the node type and
// names the result.
extern UdnInfo UDNd_info;

namespace {

// Passed to the node type through untyped pointers, so the field order and the 32-bit widths must
// match the layout it works on.
struct D {
    int32_t state;
    int32_t strength;
};

D code(const char *name)
{
    static const char *const names[12] = {"0s", "1s", "Us", "0r", "1r", "Ur", "0z", "1z", "Uz", "0u", "1u", "Uu"};
    // The names run through three states per strength: 1z is entry 7, so state 1 and strength 2.
    for (int i = 0; i < 12; i++)
        if (std::strcmp(names[i], name) == 0)
            return {i % 3, i / 3};
    ADD_FAILURE() << name;
    return {};
}

std::string name_of(D v)
{
    char *text = nullptr;
    UDNd_info.print_value(&v, "", &text);
    return text;
}

std::string resolve(std::initializer_list<const char *> drivers)
{
    // Callers may pass at most eight drivers, the size of both arrays.
    D values[8];
    void *pointers[8];
    int n = 0;
    for (const char *d : drivers) {
        values[n] = code(d);
        pointers[n] = &values[n];
        n++;
    }
    D result{-1, -1};
    UDNd_info.resolve(n, pointers, &result);
    return name_of(result);
}

TEST(UdnD, ResolvesDriversByTheTable)
{
    // 0 and 1 are not treated alike: 1s holds against Uu, while 0s against Uu becomes Us.
    struct Case {
        const char *a, *b, *result;
    } cases[] = {
        {"0s", "1s", "Us"}, {"1s", "0s", "Us"}, {"0z", "0r", "0r"}, {"Ur", "0u", "Uu"}, {"0u", "Ur", "Uu"},
        {"1s", "Uu", "1s"}, {"Uu", "1s", "1s"}, {"0s", "Uu", "Us"}, {"Uu", "0s", "Us"}, {"0z", "0z", "0z"},
        {"0z", "1z", "Uz"}, {"1r", "0z", "1r"}, {"0r", "1u", "Uu"}, {"0u", "0r", "0u"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolve({c.a, c.b}), c.result) << c.a << " with " << c.b;
    EXPECT_EQ(resolve({"1z"}), "1z");
    EXPECT_EQ(resolve({"0z", "1r", "0u"}), "Uu");  // folded left to right: 1r, then Uu
}

TEST(UdnD, TableIsSymmetricAndStrongestWins)
{
    static const char *const names[12] = {"0s", "1s", "Us", "0r", "1r", "Ur", "0z", "1z", "Uz", "0u", "1u", "Uu"};
    for (const char *a : names)
        for (const char *b : names) {
            std::string ab = resolve({a, b});
            EXPECT_EQ(ab, resolve({b, a})) << a << " " << b;
            int sa = code(a).strength, sb = code(b).strength;
            // The strength codes are not in order of rank: s (0) beats u (3), which beats r (1),
            // which beats z (2). So 0r with 1u has strength 3.
            int expected = (sa == 0 || sb == 0) ? 0 : (sa == 3 || sb == 3) ? 3 : (sa == 1 || sb == 1) ? 1 : 2;
            EXPECT_EQ(code(ab.c_str()).strength, expected) << a << " " << b;
        }
}

TEST(UdnD, CreateInitializeInvertCompare)
{
    void *value = nullptr;
    UDNd_info.create(&value);
    EXPECT_EQ(name_of(*(D *)value), "0s");
    UDNd_info.initialize(value);
    EXPECT_EQ(name_of(*(D *)value), "0u");
    vtmem_free(&value);

    // Inverting swaps 0 and 1, leaves U alone and keeps the strength.
    struct Case {
        const char *before, *after;
    } cases[] = {{"1r", "0r"}, {"0s", "1s"}, {"Uz", "Uz"}, {"1u", "0u"}};
    for (const Case &c : cases) {
        D v = code(c.before);
        UDNd_info.invert(&v);
        EXPECT_EQ(name_of(v), c.after) << c.before;
    }
    // The third value differs from the first in strength only, which is enough to make them
    // unequal.
    D a = code("1r"), b = code("1r"), c = code("1z");
    int equal = -1;
    UDNd_info.compare(&a, &b, &equal);
    EXPECT_EQ(equal, 1);
    UDNd_info.compare(&a, &c, &equal);
    EXPECT_EQ(equal, 0);
    D copy{};
    UDNd_info.copy(&c, &copy);
    EXPECT_EQ(name_of(copy), "1z");
    EXPECT_EQ(UDNd_info.invert != nullptr && UDNd_info.release != nullptr, true);
}

TEST(UdnD, PrintPlotAndIpcForms)
{
    D v{1, 2};
    char *text = nullptr;
    UDNd_info.print_value(&v, "", &text);
    EXPECT_STREQ(text, "1z");
    UDNd_info.print_value(&v, "strength", &text);
    EXPECT_STREQ(text, "z");
    UDNd_info.print_value(&v, "state", &text);
    EXPECT_STREQ(text, "1");
    // One field out of range spoils the whole name, although state 1 is valid by itself.
    D bad{1, 5};
    UDNd_info.print_value(&bad, "", &text);
    EXPECT_STREQ(text, "??");
    UDNd_info.print_value(&bad, "strength", &text);
    EXPECT_STREQ(text, "?");

    double plot = -9.0;
    for (int strength = 0; strength < 4; strength++) {
        D u{2, strength};
        UDNd_info.plot_value(&u, "", &plot);
        EXPECT_EQ(plot, 0.5);
    }
    D one{1, 0}, zero{0, 1};
    UDNd_info.plot_value(&one, "", &plot);
    EXPECT_EQ(plot, 1.0);
    UDNd_info.plot_value(&zero, "", &plot);
    EXPECT_EQ(plot, 0.0);
    UDNd_info.plot_value(&one, "strength", &plot);
    EXPECT_DOUBLE_EQ(plot, 0.1);
    // Out-of-range values leave the target untouched, so the 7.0 must survive.
    plot = 7.0;
    D outside{4, 9};
    UDNd_info.plot_value(&outside, "", &plot);
    EXPECT_EQ(plot, 7.0);

    D w{2, 3};
    void *bytes = nullptr;
    int length = 0;
    UDNd_info.ipc_value(&w, &bytes, &length);
    ASSERT_EQ(length, 8);
    // State 2 comes first, then strength 3, each as four bytes with the lowest first.
    const unsigned char expected[8] = {2, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
}

}  // namespace
