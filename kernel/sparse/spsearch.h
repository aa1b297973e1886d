// The pivot searches, shared by the two orderings so that both choose the same pivots: over
// per-position keys (the diagonal's Markowitz product, whether the product is zero) and a tree
// that finds the highest position in a range whose key is at most a bound.
#pragma once
#include <algorithm>
#include <cmath>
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

// A tie with no candidate yet (both at the saturated product) takes the element.
constexpr double NO_RATIO = HUGE_VAL;

// The choice of a search that takes the smallest product, among equal products the smallest
// ratio of the column's largest other magnitude to the element's own, and stops after
// SP_TIES_MULTIPLIER ties per unit of product.
template <typename Ref> struct Candidate {
    Ref chosen;
    int64_t min_product = SP_MAX_PRODUCT;
    double accepted_ratio = NO_RATIO;
    int64_t ties = 0;
    // An acceptable element whose product is at most the least so far; true when the ties
    // say to stop looking.
    bool offer(Ref element, int64_t product, double ratio)
    {
        if (product < min_product) {
            chosen = element;
            min_product = product;
            accepted_ratio = ratio;
            ties = 0;
            return false;
        }
        ties++;
        if (ratio < accepted_ratio) {
            chosen = element;
            accepted_ratio = ratio;
        }
        return ties >= min_product * SP_TIES_MULTIPLIER;
    }
};

// The searches over an ordering's view of the active part. `Ops` gives, for its `Active` (which
// has `step` and `keys`) and its element references `Ref` (`Ops::none` for none):
//   diag(m, a, pos), diag_magnitude(m, a, pos)   the diagonal at a position, and its magnitude
//   magnitude(m, a, ref)
//   first_in_col(m, a, pos, after, skip)         the active element of lowest row position above
//   first_in_row(m, a, pos, after, skip)         `after` in a column (row), `skip` left out
//   row_pos(a, ref), col_pos(a, ref)
//   largest_except(m, a, ref, &own)              its column's largest other magnitude; its own
//   search_entire(m, a, step)
// Scans run from the highest position down, with entry size + 1 standing for the current step,
// so that the current diagonal is tried first and large products drift to the bottom. The keys
// take the scans straight to the positions that can matter.
template <typename Ops> struct PivotSearch {
    using Active = typename Ops::Active;
    using Ref = typename Ops::Ref;

    // The search keys of a position: the product where a usable diagonal stands, and whether
    // the product is zero; an eliminated position has neither.
    static uint32_t diagonal_key(const SparseMatrix *m, const Active *a, int32_t p)
    {
        if (p < a->step || Ops::diag(m, a, p) == Ops::none ||
            Ops::diag_magnitude(m, a, p) <= m->abs_threshold)
            return NO_KEY;
        return uint32_t(m->markowitz_prod[p]);
    }

    static uint8_t zero_key(const SparseMatrix *m, const Active *a, int32_t p)
    {
        return p < a->step ? NO_ZERO : m->markowitz_prod[p] == 0 ? 0 : 1;
    }

    // The highest position in lo..hi whose key is at most `bound`, or NONE. The top few
    // positions are looked at directly: where the answer lies there (chains and ladders,
    // eliminated from an end), the tree is not needed at all.
    template <typename Key, typename KeyOf>
    static int32_t last_at_most(const SparseMatrix *m, Active *a, const Key *tree, int32_t lo,
                                int32_t hi, Key bound, KeyOf key_of)
    {
        for (int32_t k = 0; k < 8 && hi >= lo; k++, hi--)
            if (key_of(m, a, hi) <= bound)
                return hi;
        if (hi < lo)
            return NONE;
        keys_refresh(&a->keys, m->size, [m, a](int32_t p) { return diagonal_key(m, a, p); },
                     [m, a](int32_t p) { return zero_key(m, a, p); });
        return tree_last_at_most(tree, a->keys.leaves, lo, hi, bound);
    }

    static bool acceptable(const SparseMatrix *m, Active *a, Ref pivot)
    {
        double magnitude = 0.0;
        double largest = Ops::largest_except(m, a, pivot, &magnitude);
        return magnitude > m->abs_threshold && magnitude > m->rel_threshold * largest;
    }

    static Ref singleton(SparseMatrix *m, Active *a, int32_t step)
    {
        int32_t size = m->size;
        int32_t *prod = m->markowitz_prod;
        int32_t singletons = m->singleton_count--;  // on the assumption that one will be taken

        // the next zero product at or below scan position j (size + 1 standing for the step);
        // step - 1 when there is none
        auto next_zero = [&](int32_t j) {
            if (j == size + 1) {
                if (prod[step] == 0)
                    return j;
                j = size;
            }
            int32_t p = last_at_most<uint8_t>(m, a, a->keys.zero, step, j, 0, zero_key);
            return p == NONE ? step - 1 : p;
        };
        int32_t scan = size + 1;
        while (singletons-- > 0) {
            scan = next_zero(scan);
            int32_t i = scan--;
            if (i < step)
                break;
            if (i > size)
                i = step;

            Ref pivot = Ops::diag(m, a, i);
            if (pivot != Ops::none) {
                if (acceptable(m, a, pivot))
                    return pivot;
                continue;
            }
            if (m->markowitz_col[i] == 0) {
                pivot = Ops::first_in_col(m, a, i, step - 1, Ops::none);
                if (pivot == Ops::none)
                    break;
                if (acceptable(m, a, pivot))
                    return pivot;
                if (m->markowitz_row[i] != 0)
                    continue;
            }
            pivot = Ops::first_in_row(m, a, i, step - 1, Ops::none);
            if (pivot == Ops::none)
                break;
            if (acceptable(m, a, pivot))
                return pivot;
        }
        m->singleton_count++;
        return Ops::none;
    }

    // Each candidate has a smaller product than the one before it: the keys give the next one.
    // The highest position in step + 1..hi whose diagonal key is at most `bound`, or NONE.
    static int32_t next_diagonal(SparseMatrix *m, Active *a, int32_t step, int32_t hi, uint32_t bound)
    {
        return last_at_most<uint32_t>(m, a, a->keys.diagonal, step + 1, hi, bound, diagonal_key);
    }

    static Ref quick_diagonal(SparseMatrix *m, Active *a, int32_t step)
    {
        uint32_t min_product = SP_MAX_PRODUCT;
        Ref chosen = Ops::none;
        int32_t hi = m->size;
        for (int32_t i = step; i != NONE; i = next_diagonal(m, a, step, hi, min_product - 1)) {
            if (i != step)
                hi = i - 1;
            uint32_t product = diagonal_key(m, a, i);
            if (product >= min_product)
                continue;  // only the step itself comes here unasked
            Ref d = Ops::diag(m, a, i);
            if (product == 1) {
                // one other element in the row and one in the column: a symmetric pair that the
                // diagonal dominates is taken at once. The others are those next after the
                // diagonal in row and column order, or when both are absent the first ones.
                Ref in_row = Ops::first_in_row(m, a, i, i, d);
                Ref in_col = Ops::first_in_col(m, a, i, i, d);
                if (in_row == Ops::none && in_col == Ops::none) {
                    in_row = Ops::first_in_row(m, a, i, step - 1, d);
                    in_col = Ops::first_in_col(m, a, i, step - 1, d);
                }
                if (in_row != Ops::none && in_col != Ops::none &&
                    Ops::col_pos(a, in_row) == Ops::row_pos(a, in_col)) {
                    double magnitude = Ops::diag_magnitude(m, a, i);
                    double off_row = Ops::magnitude(m, a, in_row);
                    double off_col = Ops::magnitude(m, a, in_col);
                    if (magnitude >= (off_row > off_col ? off_row : off_col))
                        return d;
                }
            }
            min_product = product;
            chosen = d;
            if (min_product == 0)
                break;
        }
        if (chosen != Ops::none) {
            double magnitude = 0.0;
            double largest = Ops::largest_except(m, a, chosen, &magnitude);
            if (magnitude <= m->rel_threshold * largest)
                chosen = Ops::none;
        }
        return chosen;
    }

    static Ref diagonal(SparseMatrix *m, Active *a, int32_t step)
    {
        Candidate<Ref> c{Ops::none};
        int32_t hi = m->size;
        for (int32_t i = step; i != NONE; i = next_diagonal(m, a, step, hi, uint32_t(c.min_product))) {
            if (i != step)
                hi = i - 1;
            uint32_t product = diagonal_key(m, a, i);
            if (product > c.min_product)
                continue;
            Ref d = Ops::diag(m, a, i);
            double magnitude = 0.0;
            double largest = Ops::largest_except(m, a, d, &magnitude);
            if (magnitude <= m->rel_threshold * largest)
                continue;
            if (c.offer(d, product, largest / magnitude))
                break;
        }
        return c.chosen;
    }

    static Ref pivot(SparseMatrix *m, Active *a, int32_t step, int diag_pivoting)
    {
        Ref found;
        if (m->singleton_count > 0) {
            found = singleton(m, a, step);
            if (found != Ops::none) {
                m->pivot_method = 's';
                return found;
            }
        }
        if (diag_pivoting) {
            found = quick_diagonal(m, a, step);
            if (found != Ops::none) {
                m->pivot_method = 'q';
                return found;
            }
            found = diagonal(m, a, step);
            if (found != Ops::none) {
                m->pivot_method = 'd';
                return found;
            }
        }
        found = Ops::search_entire(m, a, step);
        m->pivot_method = 'e';
        return found;
    }
};

// Brings the pivot to (step, step). `Ops` also gives swap_rows(m, a, i, j), swap_cols(m, a, i,
// j), swap_diagonals(m, a, i, j) for a symmetric exchange and find_diagonal(m, a, pos) for the
// others; only the products and diagonals of the three positions change.
template <typename Ops>
void exchange_rows_cols(SparseMatrix *m, typename Ops::Active *a, typename Ops::Ref pivot, int32_t step)
{
    int32_t row = Ops::row_pos(a, pivot), col = Ops::col_pos(a, pivot);
    m->pivot_orig_row = row;
    m->pivot_orig_col = col;
    if (row == step && col == step)
        return;

    int32_t *prod = m->markowitz_prod;
    if (row == col) {
        Ops::swap_rows(m, a, step, row);
        Ops::swap_cols(m, a, step, col);
        std::swap(prod[step], prod[row]);
        Ops::swap_diagonals(m, a, step, row);
    } else {
        int32_t old_step = prod[step], old_row = prod[row], old_col = prod[col];
        if (row != step) {
            Ops::swap_rows(m, a, step, row);
            m->interchanges_odd = !m->interchanges_odd;
            prod[row] = sparse_product(m->markowitz_row[row], m->markowitz_col[row]);
            adjust_singletons(m, old_row, prod[row]);
        }
        if (col != step) {
            Ops::swap_cols(m, a, step, col);
            m->interchanges_odd = !m->interchanges_odd;
            prod[col] = sparse_product(m->markowitz_row[col], m->markowitz_col[col]);
            adjust_singletons(m, old_col, prod[col]);
            Ops::find_diagonal(m, a, col);
        }
        if (row != step)
            Ops::find_diagonal(m, a, row);
        Ops::find_diagonal(m, a, step);
        prod[step] = sparse_product(m->markowitz_row[step], m->markowitz_col[step]);
        adjust_singletons(m, old_step, prod[step]);
    }
    keys_touch(&a->keys, step);
    keys_touch(&a->keys, row);
    keys_touch(&a->keys, col);
}
