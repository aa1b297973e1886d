// The "%.*e" text of a number for rawfiles: the common precisions by one multiplication with a
// 128-bit power of ten, every other case and the rare near-ties by the exact conversion.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "output/rawfile.h"

// The conversion is a few dozen instructions; calls between its steps would be a good part of it.
#if defined(__GNUC__)
#define RAWNUM_INLINE inline __attribute__((always_inline))
#else
#define RAWNUM_INLINE inline
#endif

namespace {

// 10^q ~ mantissa * 2^exp2, the mantissa 128 bits with its top bit set and never above the
// true value by any amount: mantissa <= 10^q / 2^exp2 < mantissa + 1.
struct Pow10 {
    uint64_t hi, lo;
    int32_t exp2;
};

constexpr int kMinQ = -310, kMaxQ = 345;
constexpr int kFastPrecision = 17;  // 18 digits still fit the 64-bit integer of the digits

// An unsigned integer of 32-bit limbs, least significant first, for building the table.
struct Big {
    static constexpr int kLimbs = 40;
    uint32_t limb[kLimbs] = {};

    int bits() const
    {
        for (int i = kLimbs - 1; i >= 0; i--)
            if (limb[i])
                for (int b = 31; b >= 0; b--)
                    if (limb[i] >> b & 1)
                        return 32 * i + b + 1;
        return 0;
    }
    bool bit(int n) const { return n >= 0 && n < 32 * kLimbs && (limb[n / 32] >> (n % 32) & 1); }
    void times10()
    {
        uint64_t carry = 0;
        for (uint32_t &l : limb) {
            uint64_t x = uint64_t(l) * 10 + carry;
            l = uint32_t(x);
            carry = x >> 32;
        }
    }
    void over10()
    {
        uint64_t rem = 0;
        for (int i = kLimbs - 1; i >= 0; i--) {
            uint64_t x = rem << 32 | limb[i];
            limb[i] = uint32_t(x / 10);
            rem = x % 10;
        }
    }
    // The 128 bits from bit `from` up (bits below 0 read as zeros).
    Pow10 top(int from) const
    {
        Pow10 p = {0, 0, 0};
        for (int b = 127; b >= 64; b--)
            p.hi = p.hi << 1 | uint64_t(bit(from + b));
        for (int b = 63; b >= 0; b--)
            p.lo = p.lo << 1 | uint64_t(bit(from + b));
        return p;
    }
};

class Pow10Table {
public:
    Pow10Table()
    {
        Big b;
        b.limb[0] = 1;
        for (int q = 0; q <= kMaxQ; q++, b.times10()) {
            int from = b.bits() - 128;  // exact: 10^q is the whole number b
            at(q) = b.top(from);
            at(q).exp2 = from;
        }
        // floor(2^N / 10^j) by repeated division, each exact as floor of a floor
        const int n = 32 * Big::kLimbs - 8;
        Big d;
        d.limb[n / 32] = 1u << (n % 32);
        for (int j = 1; j <= -kMinQ; j++) {
            d.over10();
            int from = d.bits() - 128;
            at(-j) = d.top(from);
            at(-j).exp2 = from - n;
        }
    }
    const Pow10 &operator[](int q) const { return table_[q - kMinQ]; }

private:
    Pow10 &at(int q) { return table_[q - kMinQ]; }
    Pow10 table_[kMaxQ - kMinQ + 1];
};

const Pow10Table &pow10_table()
{
    static const Pow10Table table;
    return table;
}

RAWNUM_INLINE void mul64(uint64_t a, uint64_t b, uint64_t *hi, uint64_t *lo)
{
#if defined(__SIZEOF_INT128__)
    unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    *hi = uint64_t(p >> 64);
    *lo = uint64_t(p);
#else
    uint64_t a0 = uint32_t(a), a1 = a >> 32, b0 = uint32_t(b), b1 = b >> 32;
    uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    uint64_t mid = (p00 >> 32) + uint32_t(p01) + uint32_t(p10);
    *lo = (mid << 32) | uint32_t(p00);
    *hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
#endif
}

// 64 bits of the 192-bit number w[2]:w[1]:w[0] from bit `from` (0 to 191) up.
RAWNUM_INLINE uint64_t bits_at(const uint64_t w[3], int from)
{
    int word = from / 64, shift = from % 64;
    uint64_t low = w[word] >> shift;
    if (shift && word < 2)
        low |= w[word + 1] << (64 - shift);
    return low;
}

// The bits below `from` of w are not all zero.
RAWNUM_INLINE bool any_below(const uint64_t w[3], int from)
{
    for (int word = 0; word < 3 && from > 0; word++, from -= 64) {
        uint64_t mask = from >= 64 ? ~uint64_t(0) : (uint64_t(1) << from) - 1;
        if (w[word] & mask)
            return true;
    }
    return false;
}

constexpr uint64_t kPow10[20] = {1ull,
                                 10ull,
                                 100ull,
                                 1000ull,
                                 10000ull,
                                 100000ull,
                                 1000000ull,
                                 10000000ull,
                                 100000000ull,
                                 1000000000ull,
                                 10000000000ull,
                                 100000000000ull,
                                 1000000000000ull,
                                 10000000000000ull,
                                 100000000000000ull,
                                 1000000000000000ull,
                                 10000000000000000ull,
                                 100000000000000000ull,
                                 1000000000000000000ull,
                                 10000000000000000000ull};

const char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                      "8081828384858687888990919293949596979899";

// Eight decimal digits of x < 10^8, leading zeros included.
RAWNUM_INLINE void eight_digits(char *out, uint32_t x)
{
    uint32_t high = x / 10000, low = x % 10000;
    std::memcpy(out, kPairs + 2 * (high / 100), 2);
    std::memcpy(out + 2, kPairs + 2 * (high % 100), 2);
    std::memcpy(out + 4, kPairs + 2 * (low / 100), 2);
    std::memcpy(out + 6, kPairs + 2 * (low % 100), 2);
}

// Writes "e", the exponent's sign and at least two of its digits; the end.
RAWNUM_INLINE char *write_exponent(char *out, int exponent)
{
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    unsigned e = unsigned(exponent < 0 ? -exponent : exponent);
    if (e >= 100) {
        *out++ = char('0' + e / 100);
        e %= 100;
    }
    std::memcpy(out, kPairs + 2 * e, 2);
    return out + 2;
}

// Writes sign, digits of n (precision + 1 of them), point and exponent; the count.
RAWNUM_INLINE int write_scientific(char *buffer, bool negative, uint64_t n, int precision, int exponent)
{
    char *out = buffer;
    if (negative)
        *out++ = '-';
    if (precision == 15) {
        // the rawfile's own precision: the first digit, then seven and eight written in place
        // (digits copied out of a scratch buffer would be read back before they are stored)
        uint64_t high = n / 100000000;
        uint32_t first = uint32_t(high / 10000000), seven = uint32_t(high % 10000000);
        out[0] = char('0' + first);
        out[1] = '.';
        out[2] = char('0' + seven / 1000000);
        seven %= 1000000;
        std::memcpy(out + 3, kPairs + 2 * (seven / 10000), 2);
        std::memcpy(out + 5, kPairs + 2 * (seven / 100 % 100), 2);
        std::memcpy(out + 7, kPairs + 2 * (seven % 100), 2);
        eight_digits(out + 9, uint32_t(n - high * 100000000));
        out = write_exponent(out + 17, exponent);
        *out = '\0';
        return int(out - buffer);
    }
    char digits[24];
    uint64_t high = n / 100000000;
    eight_digits(digits + 16, uint32_t(n - high * 100000000));
    uint64_t top = high / 100000000;
    eight_digits(digits + 8, uint32_t(high - top * 100000000));
    eight_digits(digits, uint32_t(top));
    const char *d = digits + 24 - (precision + 1);
    *out++ = d[0];
    if (precision > 0) {
        *out++ = '.';
        std::memcpy(out, d + 1, size_t(precision));
        out += precision;
    }
    out = write_exponent(out, exponent);
    *out = '\0';
    return int(out - buffer);
}

// The fast conversion; false where it cannot decide the last digit with certainty, or for a
// value or precision it does not handle.
RAWNUM_INLINE bool fast_number(char *buffer, double value, int precision, int *count)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = bits >> 63;
    const int biased = int(bits >> 52 & 0x7ff);
    uint64_t m = bits & ((uint64_t(1) << 52) - 1);
    if (biased == 0x7ff)
        return false;
    if (biased == 0 && m == 0) {
        *count = write_scientific(buffer, negative, 0, precision, 0);
        return true;
    }
    int e;
    if (biased) {
        m |= uint64_t(1) << 52;
        e = biased - 1075;
    } else {
        e = -1074;
    }
#if defined(__GNUC__)
    const int length = 64 - __builtin_clzll(m);
#else
    int length = 0;
    for (uint64_t x = m; x; x >>= 1)
        length++;
#endif
    // floor(log10(v)) is this or one more
    int k = ((e + length - 1) * 78913) >> 18;
    const uint64_t low = kPow10[precision], high = kPow10[precision + 1];
    for (int attempt = 0; attempt < 2; attempt++) {
        const Pow10 &t = pow10_table()[precision - k];
        uint64_t w[3], carry;
        mul64(m, t.lo, &carry, &w[0]);
        mul64(m, t.hi, &w[2], &w[1]);
        w[1] += carry;
        w[2] += w[1] < carry;
        // v * 10^(precision - k) ~ w / 2^shift, short of the true value by less than two units
        // of the fraction's top 64 bits
        const int shift = -(e + t.exp2);
        if (shift < 64 || shift > 191)
            return false;
        const uint64_t whole = bits_at(w, shift), fraction = bits_at(w, shift - 64);
        const uint64_t half = uint64_t(1) << 63;
        if ((fraction >= half - 2 && fraction < half) || (fraction == half && !any_below(w, shift - 64)))
            return false;
        if (whole >= high) {
            k++;
            continue;
        }
        uint64_t n = whole + (fraction >= half ? 1 : 0);
        int exponent = k;
        if (n == high) {
            n = low;
            exponent++;
        }
        if (n < low)
            return false;
        *count = write_scientific(buffer, negative, n, precision, exponent);
        return true;
    }
    return false;
}

}  // namespace

int rawfile_number(char *buffer, double value, int precision)
{
    int count = 0;
    if (precision >= 0 && precision <= kFastPrecision && fast_number(buffer, value, precision, &count))
        return count;
    // Finite values through the correctly rounded conversion, which gives printf's characters;
    // the few others keep printf's own spelling.
    if (value - value == 0.0) {
        std::to_chars_result r = std::to_chars(buffer, buffer + RAWFILE_NUMBER_SIZE - 1, value,
                                               std::chars_format::scientific, precision);
        *r.ptr = '\0';
        return int(r.ptr - buffer);
    }
    return std::snprintf(buffer, RAWFILE_NUMBER_SIZE, "%.*e", precision, value);
}
