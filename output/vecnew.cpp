// Vector records: creation, copying, freeing, the temporaries' collector, chains and rows.
#include "output/vecdefs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/outitf.h"

// Makes, copies, links and frees the vector records of plots, and sorts or splits them into
// chains. A record starts outside every list and vec_new puts it at the head of its plot's list,
// which runs through next; chain is a separate, short-lived link that strings results together,
// even across plots. Without VF_PERMANENT a record is a temporary, which vec_gc hands to vec_free.
// Linking and freeing both update the plot's name index, so code that changes the list must do the
// same.
DataVector *vec_alloc(const char *name, int32_t type, uint16_t flags, int32_t length)
{
    auto *v = static_cast<DataVector *>(vtmem_calloc(1, sizeof(DataVector)));
    v->name = dup_string(name ? name : "");
    v->type = type;
    v->flags = flags;
    v->length = length;
    if (length > 0) {
        if (flags & VF_REAL)
            v->realData = static_cast<double *>(vtmem_calloc(size_t(length), sizeof(double)));
        else
            v->complexData = static_cast<VecComplex *>(vtmem_calloc(size_t(length), sizeof(VecComplex)));
    }
    return v;
}

// The newest vector is put at the head, which is the order the name index and vec_oldest_first
// rely on. Call this once per record: a second call on the vector at the head would make its next
// point to itself.
void vec_new(DataVector *v)
{
    if (!v)
        return;
    // A vector that already names its plot, such as a copy, goes there even when another plot is
    // current. With no plot at all it stays unlinked, and the caller still holds it.
    if (!v->plot) {
        if (!plot_cur) {
            StreamPrintf(ErrorStream, "vec_new: Internal Error: no cur plot\n");
            return;
        }
        v->plot = plot_cur;
    }
    Plot *pl = v->plot;
    v->next = pl->vectors;
    pl->vectors = v;
    plot_names_added(pl, v);
    // The vector's own plot takes it as default scale: a scale in another plot would dangle
    // once that plot goes.
    if ((v->flags & VF_PERMANENT) && !pl->scale)
        pl->scale = v;
}

// The copy has its own name and data but shares the scale pointer. It is a temporary in no list,
// with next and chain null from the zeroed allocation, until the caller passes it to vec_new.
DataVector *vec_copy(DataVector *v)
{
    if (!v)
        return nullptr;
    auto *nv = static_cast<DataVector *>(vtmem_calloc(1, sizeof(DataVector)));
    nv->name = dup_string(v->name ? v->name : "");
    nv->type = v->type;
    nv->flags = uint16_t(v->flags & ~VF_PERMANENT);
    nv->length = v->length;
    if (v->length > 0) {
        if (isreal(v)) {
            nv->realData = static_cast<double *>(vtmem_malloc(size_t(v->length) * sizeof(double)));
            if (v->realData)
                std::memcpy(nv->realData, v->realData, size_t(v->length) * sizeof(double));
        } else {
            nv->complexData = static_cast<VecComplex *>(vtmem_malloc(size_t(v->length) * sizeof(VecComplex)));
            if (v->complexData)
                std::memcpy(nv->complexData, v->complexData, size_t(v->length) * sizeof(VecComplex));
        }
    }
    nv->minimum = v->minimum;
    nv->maximum = v->maximum;
    nv->gridType = v->gridType;
    nv->plotStyle = v->plotStyle;
    // Each vector owns its colour name, so freeing one never leaves a copy pointing at freed text.
    nv->colourName = v->colourName ? dup_string(v->colourName) : nullptr;
    nv->plot = v->plot;
    nv->scale = v->scale;
    nv->numDims = v->numDims;
    std::memcpy(nv->dims, v->dims, sizeof(nv->dims));
    return nv;
}

static void free_record(DataVector *v)
{
    vtmem_free(&v->name);
    vtmem_free(&v->realData);
    vtmem_free(&v->complexData);
    vtmem_free(&v->colourName);
    vtmem_free(&v);
}

// Only a vector found in its own plot's list is freed; one that was never linked is reported and
// left alone. The walk keeps the address of the link rather than the vector, so the head needs no
// case of its own.
void vec_free(DataVector *v)
{
    if (!v || !v->name)
        return;
    Plot *pl = v->plot;
    if (!pl) {
        StreamPrintf(ErrorStream, "vec_free: Internal Error: plot ptr is 0\n");
        return;
    }
    DataVector **link = &pl->vectors;
    while (*link && *link != v)
        link = &(*link)->next;
    if (!*link) {
        StreamPrintf(ErrorStream, "vec_free: Internal Error: %s not in plot\n", v->name);
        return;
    }
    *link = v->next;
    // This must come before free_record, because the index finds the entry by the vector's name.
    plot_names_removed(pl, v);
    // a run fills only permanent vectors; one unlet was let go of then
    if (v->flags & VF_PERMANENT)
        OUTforgetVector(v);
    // The newest remaining vector becomes the default scale, or null when the list is now empty.
    if (pl->scale == v)
        pl->scale = pl->vectors;
    // No vector of the plot may keep the freed one as its scale or chain partner.
    for (DataVector *o = pl->vectors; o; o = o->next) {
        if (o->scale == v)
            o->scale = nullptr;
        if (o->chain == v)
            o->chain = nullptr;
    }
    free_record(v);
}

// Frees the temporaries of every listed plot, so a pointer to one must not be kept across this
// call.
void vec_gc()
{
    for (Plot *pl = plot_list; pl; pl = pl->next) {
        for (DataVector *v = pl->vectors, *next; v; v = next) {
            // The next link is read first, since vec_free releases the record that holds it.
            next = v->next;
            if (v->flags & VF_PERMANENT)
                continue;
            if (ft_debug.vecdb)
                StreamPrintf(ErrorStream, "vec_gc: throwing away %s.%s\n", pl->typeName, v->name);
            vec_free(v);
        }
    }
    // vec_free clears chain links only within the freed vector's plot; links that cross plots are
    // cut here.
    for (Plot *pl = plot_list; pl; pl = pl->next)
        for (DataVector *v = pl->vectors; v; v = v->next)
            v->chain = nullptr;
}

// The record is not freed here: it becomes a temporary, so pointers to it hold until the next
// vec_gc. The name index needs no update, as its lookup tests VF_PERMANENT each time. With several
// vectors of the name, only the newest permanent one is changed.
void vec_unlet(const char *name)
{
    if (!plot_cur || !name)
        return;
    for (DataVector *v = plot_cur->vectors; v; v = v->next) {
        if ((v->flags & VF_PERMANENT) && equal_nocase(v->name, name)) {
            v->flags = uint16_t(v->flags & ~VF_PERMANENT);
            OUTforgetVector(v);
            cp_remkword(14, v->name);
            return;
        }
    }
}

// Returns an allocated text that the caller frees. In plot tran1, " tran1.V(Out) " gives "v(out)".
char *vec_base_name(DataVector *v)
{
    const char *s = v && v->name ? v->name : "";
    while (*s && std::isspace(static_cast<unsigned char>(*s)))
        s++;
    if (v && v->plot && v->plot->typeName) {
        size_t n = std::strlen(v->plot->typeName);
        // The dot is required so that tran1 is not taken for the prefix of "tran10.x".
        if (std::strncmp(s, v->plot->typeName, n) == 0 && s[n] == '.')
            s += n + 1;
    }
    while (*s && std::isspace(static_cast<unsigned char>(*s)))
        s++;
    size_t len = std::strlen(s);
    while (len > 0 && std::isspace(static_cast<unsigned char>(s[len - 1])))
        len--;
    auto *out = static_cast<char *>(vtmem_malloc(len + 1));
    for (size_t i = 0; i < len; i++)
        out[i] = char(std::tolower(static_cast<unsigned char>(s[i])));
    out[len] = '\0';
    return out;
}

// Within one plot, "tran1.out" and "OUT" count as the same vector if the plot's type name is
// tran1.
int vec_same(DataVector *a, DataVector *b)
{
    if (!a || !b || a->plot != b->plot)
        return 0;
    char *na = vec_base_name(a);
    char *nb = vec_base_name(b);
    int same = equal_nocase(na, nb) ? 1 : 0;
    vtmem_free(&na);
    vtmem_free(&nb);
    return same;
}

// Orders digit runs by value, so v2 comes before v10, and runs too long for an integer cannot
// overflow. Leading zeros do not count: v02 and v2 compare equal.
int name_compare_numeric(const char *a, const char *b)
{
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (*a && *b) {
        if (digit(*a) && digit(*b)) {
            // Compare the digit runs by value without converting: fewer significant digits is smaller.
            while (*a == '0' && digit(a[1]))
                a++;
            while (*b == '0' && digit(b[1]))
                b++;
            const char *ea = a, *eb = b;
            while (digit(*ea))
                ea++;
            while (digit(*eb))
                eb++;
            // The zeros are gone, so the longer run is the larger number; equal lengths are
            // decided by the first differing digit.
            if (ea - a != eb - b)
                return (ea - a) < (eb - b) ? -1 : 1;
            for (; a < ea; a++, b++)
                if (*a != *b)
                    return *a < *b ? -1 : 1;
            continue;
        }
        if (*a != *b)
            return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b) ? -1 : 1;
        a++;
        b++;
    }
    // At least one text has ended here. If only one has, it is the smaller.
    if (*a == *b)
        return 0;
    return *a ? 1 : -1;
}

std::vector<DataVector *> vec_oldest_first(const Plot *plot)
{
    std::vector<DataVector *> vectors;
    for (DataVector *v = plot ? plot->vectors : nullptr; v; v = v->next)
        vectors.push_back(v);
    std::reverse(vectors.begin(), vectors.end());
    return vectors;
}

// Sorts by plot type name, then by vector name, and keeps the given order for equal names. The
// head can change, so callers must go on with the returned pointer.
DataVector *vec_sort_chain(DataVector *chain)
{
    if (!chain || !chain->chain)
        return chain;
    std::vector<DataVector *> all;
    for (DataVector *v = chain; v; v = v->chain)
        all.push_back(v);
    std::stable_sort(all.begin(), all.end(), [](DataVector *x, DataVector *y) {
        const char *px = x->plot && x->plot->typeName ? x->plot->typeName : "";
        const char *py = y->plot && y->plot->typeName ? y->plot->typeName : "";
        int c = name_compare_numeric(px, py);
        if (c == 0)
            c = name_compare_numeric(x->name, y->name);
        return c < 0;
    });
    for (size_t i = 0; i + 1 < all.size(); i++)
        all[i]->chain = all[i + 1];
    // The last vector may have stood mid-chain before the sort; its old link would close a loop.
    all.back()->chain = nullptr;
    return all.front();
}

// Splits a vector into rows along its last dimension: v with dimensions 2 and 3 gives v[0] from
// values 0 to 2 and v[1] from values 3 to 5. The rows are permanent and chained in that order. A
// vector with fewer than two dimensions comes back itself.
DataVector *vec_expand_dims(DataVector *v)
{
    if (!v || v->numDims < 2)
        return v;
    int n = std::min(v->numDims, MAXDIMS);
    int rowLength = v->dims[n - 1];
    long rows = 1;
    for (int i = 0; i < n - 1; i++)
        rows *= v->dims[i];
    if (rowLength < 0 || rows <= 0)
        return v;
    int32_t index[MAXDIMS] = {};
    DataVector *head = nullptr, *tail = nullptr;
    for (long r = 0; r < rows; r++) {
        char name[512];
        int used = std::snprintf(name, sizeof name, "%s", v->name);
        // snprintf returns the length it wanted, so used can pass the buffer's size; the test then
        // ends the loop and the name stays cut.
        for (int i = 0; i < n - 1 && used >= 0 && size_t(used) < sizeof name; i++)
            used += std::snprintf(name + used, sizeof name - size_t(used), "[%d]", index[i]);
        DataVector *nv = vec_alloc(name, v->type, uint16_t(v->flags | VF_PERMANENT), rowLength);
        nv->minimum = v->minimum;
        nv->maximum = v->maximum;
        nv->gridType = v->gridType;
        nv->plotStyle = v->plotStyle;
        nv->scale = v->scale;
        nv->numDims = 1;
        nv->dims[0] = rowLength;
        nv->plot = v->plot;
        // Rows past the source's data (inconsistent dimensions) stay zero.
        long first = r * rowLength;
        for (int k = 0; k < rowLength && first + k < v->length; k++) {
            if (isreal(v))
                nv->realData[k] = v->realData[first + k];
            else
                nv->complexData[k] = v->complexData[first + k];
        }
        if (tail)
            tail->chain = nv;
        else
            head = nv;
        tail = nv;
        // Counts like an odometer, last index fastest: with 2 by 3 rows, [0][2] carries over to
        // [1][0].
        for (int i = n - 2; i >= 0; i--) {
            if (++index[i] < v->dims[i])
                break;
            index[i] = 0;
        }
    }
    for (DataVector *nv = head; nv; nv = nv->chain)
        vec_new(nv);
    return head;
}
