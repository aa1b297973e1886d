// A plot's vectors by name: one hash lookup per printed or evaluated name in place of a walk of
// the plot's list, kept in step with the list by the few routines that change it.
#include "output/vecdefs.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/vtmem.h"

namespace {

// Names compare as equal_nocase compares them: character by character, folded to lower case.
char fold(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

struct FoldHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const
    {
        size_t h = 14695981039346656037ull & size_t(-1);
        for (char c : s)
            h = (h ^ static_cast<unsigned char>(fold(c))) * size_t(1099511628211ull);
        return h;
    }
};

struct FoldEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); i++)
            if (fold(a[i]) != fold(b[i]))
                return false;
        return true;
    }
};

}  // namespace

// Each name's vectors in the order of the list, oldest first, by the number of their place: a
// vector put at the list's head takes the next number and goes last.
struct PlacedVector {
    uint64_t place;
    DataVector *v;
};

struct PlotNames {
    std::unordered_map<std::string, std::vector<PlacedVector>, FoldHash, FoldEqual> byName;
    uint64_t nextPlace = 0;
};

static PlotNames *build(Plot *plot)
{
    auto *names = new PlotNames;
    std::vector<DataVector *> newestFirst;
    for (DataVector *v = plot->vectors; v; v = v->next)
        newestFirst.push_back(v);
    names->byName.reserve(newestFirst.size());
    for (size_t i = newestFirst.size(); i-- > 0;)
        if (newestFirst[i]->name)
            names->byName[newestFirst[i]->name].push_back({names->nextPlace++, newestFirst[i]});
    return names;
}

// Takes v out of its name's vectors; false when it is not there.
static bool take_out(PlotNames *names, DataVector *v, uint64_t *place)
{
    auto found = names->byName.find(std::string_view(v->name));
    if (found == names->byName.end())
        return false;
    std::vector<PlacedVector> &same = found->second;
    for (size_t i = same.size(); i-- > 0;) {
        if (same[i].v == v) {
            *place = same[i].place;
            same.erase(same.begin() + long(i));
            if (same.empty())
                names->byName.erase(found);
            return true;
        }
    }
    return false;
}

DataVector *plot_names_first(Plot *plot, const char *name)
{
    if (!plot || !name)
        return nullptr;
    if (!plot->names)
        plot->names = build(plot);
    auto found = plot->names->byName.find(std::string_view(name));
    if (found == plot->names->byName.end())
        return nullptr;
    const std::vector<PlacedVector> &same = found->second;
    for (size_t i = same.size(); i-- > 0;)
        if (same[i].v->flags & VF_PERMANENT)
            return same[i].v;
    return nullptr;
}

void plot_names_added(Plot *plot, DataVector *v)
{
    if (plot && plot->names && v && v->name)
        plot->names->byName[v->name].push_back({plot->names->nextPlace++, v});
}

void plot_names_removed(Plot *plot, DataVector *v)
{
    if (!plot || !plot->names || !v || !v->name)
        return;
    uint64_t place;
    // Not where its name says: the names no longer follow the list, and are built again.
    if (!take_out(plot->names, v, &place))
        plot_names_drop(plot);
}

void plot_names_drop(Plot *plot)
{
    if (!plot)
        return;
    delete plot->names;
    plot->names = nullptr;
}

void vec_rename(DataVector *v, const char *name)
{
    if (!v)
        return;
    PlotNames *names = v->plot ? v->plot->names : nullptr;
    uint64_t place = 0;
    // A vector of no list (a record not yet linked, a copy) is in no names either.
    bool listed = names && v->name && take_out(names, v, &place);
    vtmem_free(&v->name);
    v->name = dup_string(name ? name : "");
    if (!listed)
        return;
    // It keeps its place in the list, so among the vectors of its new name too.
    std::vector<PlacedVector> &same = names->byName[v->name];
    auto at = same.begin();
    while (at != same.end() && at->place < place)
        ++at;
    same.insert(at, {place, v});
}
