// The pivot searches' keys, shared by the two orderings: per position the diagonal's Markowitz
// product and whether the product is zero, and over them a tree that finds the highest position
// in a range whose key is at most a bound.
#pragma once
#include <algorithm>
#include <cstdint>

#include "base/vtmem.h"
#include "kernel/sparse/spdefs.h"

// Per position two search keys, and over them a tree that finds the highest position in a range
// whose key is at most a bound: the pivot searches visit positions from the top down and skip
// all whose keys cannot matter. The searches look at the top positions and the current step
// first, which often decides; the tree is made only when a search needs more, and then kept up
// to date from the positions touched since.
constexpr int32_t NONE = -1;  // no position; in the ordering over lines also no element
constexpr uint32_t NO_KEY = UINT32_MAX;  // above every product
constexpr uint8_t NO_ZERO = 2;
struct PositionKeys {
    uint32_t *diagonal;  // node 1 is the root, the leaf of position p is leaves + p
    uint8_t *zero;
    int32_t leaves;
    int32_t *changed;    // positions whose keys may differ from their leaves'
    uint8_t *is_changed;
    int32_t changed_count;
    bool built;
};

inline bool keys_init(PositionKeys *t, int32_t positions)
{
    t->leaves = 1;
    while (t->leaves < positions)
        t->leaves *= 2;
    size_t nodes = 2 * size_t(t->leaves);
    t->diagonal = static_cast<uint32_t *>(vtmem_malloc(nodes * sizeof(uint32_t)));
    t->zero = static_cast<uint8_t *>(vtmem_malloc(nodes * sizeof(uint8_t)));
    t->changed = static_cast<int32_t *>(vtmem_malloc(size_t(positions) * sizeof(int32_t)));
    t->is_changed = static_cast<uint8_t *>(vtmem_calloc(size_t(positions), sizeof(uint8_t)));
    return t->diagonal && t->zero && t->changed && t->is_changed;
}

inline void keys_free(PositionKeys *t)
{
    vtmem_free(&t->diagonal);
    vtmem_free(&t->zero);
    vtmem_free(&t->changed);
    vtmem_free(&t->is_changed);
}

// The product or the diagonal of a position changed.
inline void keys_touch(PositionKeys *t, int32_t p)
{
    if (t->built && !t->is_changed[p]) {
        t->is_changed[p] = 1;
        t->changed[t->changed_count++] = p;
    }
}

inline void tree_node(PositionKeys *t, int32_t i)
{
    t->diagonal[i] = std::min(t->diagonal[2 * i], t->diagonal[2 * i + 1]);
    t->zero[i] = std::min(t->zero[2 * i], t->zero[2 * i + 1]);
}

// The highest position in lo..hi whose key is at most `bound`, or NONE.
template <typename Key>
inline int32_t tree_last_at_most(const Key *node, int32_t leaves, int32_t lo, int32_t hi, Key bound)
{
    if (lo > hi)
        return NONE;
    int32_t i = leaves + hi;
    for (;;) {
        if (node[i] <= bound) {
            while (i < leaves)
                i = node[2 * i + 1] <= bound ? 2 * i + 1 : 2 * i;
            int32_t p = i - leaves;
            return p >= lo ? p : NONE;
        }
        // on to the subtree just left of this one
        while ((i & 1) == 0)
            i >>= 1;
        if (i == 1)
            return NONE;
        i--;
    }
}

// The tree brought up to date from the keys of positions 1..size: made afresh when first
// needed or when many positions were touched, else each touched leaf's path, up to where the
// minima stay.
template <typename DiagonalKey, typename ZeroKey>
void keys_refresh(PositionKeys *t, int32_t size, DiagonalKey diagonal_key, ZeroKey zero_key)
{
    int32_t leaves = t->leaves;
    if (!t->built || t->changed_count > leaves / 8) {
        for (int32_t i = leaves; i < 2 * leaves; i++) {
            int32_t p = i - leaves;
            bool real = p >= 1 && p <= size;
            t->diagonal[i] = real ? diagonal_key(p) : NO_KEY;
            t->zero[i] = real ? zero_key(p) : NO_ZERO;
        }
        for (int32_t i = leaves - 1; i >= 1; i--)
            tree_node(t, i);
        t->built = true;
    } else {
        for (int32_t k = 0; k < t->changed_count; k++) {
            int32_t p = t->changed[k];
            int32_t i = leaves + p;
            t->diagonal[i] = diagonal_key(p);
            t->zero[i] = zero_key(p);
            for (i >>= 1; i >= 1; i >>= 1) {
                uint32_t d = t->diagonal[i];
                uint8_t z = t->zero[i];
                tree_node(t, i);
                if (t->diagonal[i] == d && t->zero[i] == z)
                    break;
            }
        }
    }
    for (int32_t k = 0; k < t->changed_count; k++)
        t->is_changed[t->changed[k]] = 0;
    t->changed_count = 0;
}
