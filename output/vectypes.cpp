// The vector type and plot type tables, and the deftype and settype commands that extend them.
#include "output/vecdefs.h"

#include <cctype>
#include <cstring>

#include "base/cpdefs.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"

// A word of the command's list; the empty word an alias can leave is "".
static const char *word_of(const WordList *w) { return w->word ? w->word : ""; }

// A vector's type is an index into this table, and ft_type_index answers 0 for an unknown name, so
// notype must stay first and entries must keep their order.
static const VectorTypeEntry builtin_types[] = {
    {"notype", nullptr},
    {"time", "S"},
    {"frequency", "Hz"},
    {"voltage", "V"},
    {"current", "A"},
    {"onoise-spectrum", "(V or A)^2/Hz"},
    {"onoise-integrated", "V or A"},
    {"inoise-spectrum", "(V or A)^2/Hz"},
    {"inoise-integrated", "V or A"},
    {"output-noise", nullptr},
    {"input-noise", nullptr},
    {"pole", nullptr},
    {"zero", nullptr},
    {"s-param", nullptr},
};
constexpr int NUM_BUILTIN_TYPES = int(sizeof builtin_types / sizeof builtin_types[0]);

// The order decides between patterns, since ft_plot_type takes the first one found in the name:
// disto must stand before dist, which every name containing disto also contains. Several patterns
// may share one abbreviation, as dc does.
static const PlotTypeEntry builtin_plotabs[] = {
    {"tran", "transient"}, {"op", "op"},       {"tf", "function"},  {"dc", "d.c."},
    {"dc", "dc"},          {"dc", "transfer"}, {"ac", "a.c."},      {"ac", "ac"},
    {"pz", "pz"},          {"pz", "p.z."},     {"pz", "pole-zero"}, {"disto", "disto"},
    {"dist", "dist"},      {"noise", "noise"}, {"sp", "s.p."},      {"sp", "sp"},
    {"harm", "harm"},      {"spect", "spect"}, {"sens", "sens"},
};
constexpr int NUM_BUILTIN_PLOTABS = int(sizeof builtin_plotabs / sizeof builtin_plotabs[0]);

// The used entries come first and the first null name or pattern ends them; the searches stop
// there.
VectorTypeEntry ft_types[NUMTYPES];
PlotTypeEntry ft_plotabs[NUMPLOTTYPES];

// The tables start as copies of the built-in entries (the same pointers, so a reset can tell
// the static texts from those deftype allocated).
[[maybe_unused]] static const bool tables_filled = [] {
    for (int i = 0; i < NUM_BUILTIN_TYPES; i++)
        ft_types[i] = builtin_types[i];
    for (int i = 0; i < NUM_BUILTIN_PLOTABS; i++)
        ft_plotabs[i] = builtin_plotabs[i];
    return true;
}();

// Entries added by deftype own their texts; the built-in ones are static.
static bool owned_type_text(const char *text)
{
    for (const VectorTypeEntry &e : builtin_types)
        if (text == e.name || text == e.abbrev)
            return false;
    return text != nullptr;
}

// Compares addresses, not characters: a copy of "tran" made by deftype is owned, though its text
// equals a built-in one. Null is not owned.
static bool owned_plotab_text(const char *text)
{
    for (const PlotTypeEntry &e : builtin_plotabs)
        if (text == e.abbrev || text == e.pattern)
            return false;
    return text != nullptr;
}

// Restores the built-in entries and empties the rest. Name and abbreviation are tested separately,
// because deftype can give a built-in type an allocated abbreviation while its name stays static.
// Texts got earlier from ft_type_name or ft_type_abbrev may be freed here.
void vec_reset_types()
{
    for (int i = 0; i < NUMTYPES; i++) {
        VectorTypeEntry &e = ft_types[i];
        if (owned_type_text(e.name))
            vtmem_free_block(const_cast<char *>(e.name));
        if (owned_type_text(e.abbrev))
            vtmem_free_block(const_cast<char *>(e.abbrev));
        e = i < NUM_BUILTIN_TYPES ? builtin_types[i] : VectorTypeEntry{nullptr, nullptr};
    }
    for (int i = 0; i < NUMPLOTTYPES; i++) {
        PlotTypeEntry &e = ft_plotabs[i];
        if (owned_plotab_text(e.abbrev))
            vtmem_free_block(const_cast<char *>(e.abbrev));
        if (owned_plotab_text(e.pattern))
            vtmem_free_block(const_cast<char *>(e.pattern));
        e = i < NUM_BUILTIN_PLOTABS ? builtin_plotabs[i] : PlotTypeEntry{nullptr, nullptr};
    }
}

// The text belongs to the table and must not be freed by the caller. An unused entry gives null,
// as an index out of range does.
const char *ft_type_name(int index)
{
    if (index < 0 || index >= NUMTYPES)
        return nullptr;
    return ft_types[index].name;
}

// Null does not prove a bad index: notype and pole, among others, are built in without an
// abbreviation.
const char *ft_type_abbrev(int index)
{
    if (index < 0 || index >= NUMTYPES)
        return nullptr;
    return ft_types[index].abbrev;
}

// Zero stands both for notype and for a name not found, so a caller that must tell them apart has
// to search the table itself, as com_settype does.
int ft_type_index(const char *name)
{
    if (!name)
        return 0;
    if (equal_nocase(name, "none"))
        name = "notype";
    for (int i = 0; i < NUMTYPES && ft_types[i].name; i++)
        if (equal_nocase(ft_types[i].name, name))
            return i;
    return 0;
}

// A pattern may match anywhere in the name: "Transient Analysis" is lowered, contains "transient"
// and gives "tran". Only the first 127 characters are looked at. Null means that no pattern
// matched.
const char *ft_plot_type(const char *plotName)
{
    if (!plotName)
        return nullptr;
    char buf[128];
    size_t i = 0;
    for (; plotName[i] && i < sizeof buf - 1; i++)
        buf[i] = char(std::tolower(static_cast<unsigned char>(plotName[i])));
    buf[i] = '\0';
    for (int k = 0; k < NUMPLOTTYPES && ft_plotabs[k].pattern; k++)
        if (std::strstr(buf, ft_plotabs[k].pattern))
            return ft_plotabs[k].abbrev;
    return nullptr;
}

// Takes "v name abbrev" or "p abbrev pattern ...", told apart by the first letter of the first
// word. With fewer than three words it does nothing.
void com_deftype(WordList *words)
{
    const char *kind = words ? word_of(words) : nullptr;
    WordList *w2 = words ? words->next : nullptr;
    WordList *w3 = w2 ? w2->next : nullptr;
    if (!kind || !w2 || !w3)
        return;
    if (kind[0] == 'v' || kind[0] == 'V') {
        const char *name = word_of(w2);
        const char *abbrev = word_of(w3);
        int i = 0;
        // Stops one short of the table's end, so the last entry is never filled and stays null.
        // After the loop i is the first free entry, or NUMTYPES - 1 when there is no room.
        for (; i < NUMTYPES - 1 && ft_types[i].name; i++) {
            if (equal_nocase(ft_types[i].name, name)) {
                if (owned_type_text(ft_types[i].abbrev))
                    vtmem_free_block(const_cast<char *>(ft_types[i].abbrev));
                // Only the abbreviation changes; the entry keeps its index, so vectors already of
                // this type remain so.
                ft_types[i].abbrev = dup_string(abbrev);
                return;
            }
        }
        if (i >= NUMTYPES - 1) {
            StreamPrintf(ErrorStream, "Error: too many types defined\n");
            return;
        }
        ft_types[i].name = dup_string(name);
        ft_types[i].abbrev = dup_string(abbrev);
    } else if (kind[0] == 'p' || kind[0] == 'P') {
        const char *abbrev = word_of(w2);
        for (WordList *w = w3; w; w = w->next) {
            const char *pattern = word_of(w);
            int i = 0;
            bool done = false;
            for (; i < NUMPLOTTYPES - 1 && ft_plotabs[i].pattern; i++) {
                if (equal_nocase(ft_plotabs[i].pattern, pattern)) {
                    if (owned_plotab_text(ft_plotabs[i].abbrev))
                        vtmem_free_block(const_cast<char *>(ft_plotabs[i].abbrev));
                    // Each entry gets its own copy of the abbreviation, even when one command
                    // names several patterns, so that entries can be freed one by one.
                    ft_plotabs[i].abbrev = dup_string(abbrev);
                    done = true;
                    break;
                }
            }
            if (done)
                continue;
            // Patterns of this command that were entered before the table filled up stay; the rest
            // are dropped.
            if (i >= NUMPLOTTYPES - 1) {
                StreamPrintf(ErrorStream, "Error: too many plot abs\n");
                return;
            }
            ft_plotabs[i].abbrev = dup_string(abbrev);
            // Names are matched lower-cased, so the pattern is kept lower-cased.
            char *p = dup_string(pattern);
            lower_string(p);
            ft_plotabs[i].pattern = p;
        }
    } else {
        StreamPrintf(ErrorStream, "Error: missing 'p' or 'v' argument\n");
    }
}

void com_settype(WordList *words)
{
    if (!words || !words->next)
        return;
    const char *typeName = word_of(words);
    // -1 marks an unknown type, as 0 is a valid index.
    int type = -1;
    for (int i = 0; i < NUMTYPES && ft_types[i].name; i++)
        if (std::strcmp(ft_types[i].name, typeName) == 0) {
            type = i;
            break;
        }
    if (type < 0) {
        StreamPrintf(ErrorStream, "Error: no such type as '%s'\n", typeName);
        return;
    }
    for (WordList *w = words->next; w; w = w->next) {
        // One word can yield a chain, as "all" does, so the type is set along the whole chain.
        // Temporary vectors in it are passed over.
        DataVector *v = vec_get(word_of(w));
        if (!v) {
            StreamPrintf(ErrorStream, "Error: no such vector %s.\n", word_of(w));
            // An unknown vector is reported and the words after it are still handled.
            continue;
        }
        for (; v; v = v->chain)
            if (v->flags & VF_PERMANENT)
                v->type = type;
    }
}
