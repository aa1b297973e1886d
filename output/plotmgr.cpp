// The plot list and the current plot: creating, linking, selecting and adding loaded plots.
#include "output/vecdefs.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "base/cpdefs.h"
#include "base/cpseams.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "kernel/cktdefs.h"
#include "output/outitf.h"
#include "output/rawfile.h"

// Keeps the plots in a linked list, newest first, which ends in this static plot of constants, and
// tracks the current one in plot_cur. A plot gets a unique type name when it is created or loaded,
// is pushed on the list by plot_link and becomes current through plot_select. The completion set
// of the current plot lives in keyword class 14 and not in its keywords field, so each change of
// plot swaps sets between the two. ft_loadrawfile feeds the plots of a file through the same
// steps, vec_reset_module returns everything to the start state, and the seam functions offer part
// of this to the front end.
Plot constantplot = {
    const_cast<char *>("Constant values"),
    const_cast<char *>("Sat Aug 16 10:55:15 PDT 1986"),
    const_cast<char *>("constants"),
    const_cast<char *>("constants"),
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    1, 0, 0.0, 0.0, 0.0, nullptr,
};

Plot *plot_list = &constantplot;
Plot *plot_cur = &constantplot;
// The number tried first for the next type name; it moves up past names already taken.
int32_t plot_num = 1;

// While nonzero, plot_select leaves out ViewSyncPlot; the rest of the selection still runs.
static int quiet_switch = 0;

void plot_quiet_switch(int on) { quiet_switch = on; }

// Tells whether text is a case-sensitive prefix of typeName. Null or empty text matches any plot.
int plot_prefix_match(const char *text, const char *typeName)
{
    if (!text || !*text)
        return 1;
    if (!typeName)
        return 0;
    size_t n = std::strlen(text);
    if (std::strncmp(text, typeName, n) != 0)
        return 0;
    // A number must match in full: "tran1" does not select "tran10", because its last character is
    // a digit and the name goes on. "tran" still matches both.
    if (typeName[n] && std::isdigit(static_cast<unsigned char>(text[n - 1])))
        return 0;
    return 1;
}

// The type names of the plots that plot_link put in the list, folded to lower case, with how
// many plots hold each: a free name is then found without walking the list for every number.
static std::unordered_map<std::string, int> linked_type_names;

static std::string folded(const char *name)
{
    std::string text = name;
    // The cast matters because tolower is undefined for negative char values.
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

static void count_type_name(const char *name, int change)
{
    if (!name)
        return;
    auto at = linked_type_names.emplace(folded(name), 0).first;
    // Entries that reach zero are erased, so that finding a key in the map means a linked plot
    // holds that name.
    if ((at->second += change) <= 0)
        linked_type_names.erase(at);
}

// Takes back the count made by plot_link. Call it while typeName is still readable, or the name
// stays taken.
void plot_unlinked(Plot *pl)
{
    if (pl)
        count_type_name(pl->typeName, -1);
}

static bool type_name_taken(const char *name)
{
    // the constant plot is in the list from the start
    return equal_nocase(constantplot.typeName, name) || linked_type_names.count(folded(name)) > 0;
}

// Returns a new text for the caller to own. With plot_num at 1 and "tran1" taken, the result is
// "tran2" and plot_num stays at 2, so other types go on from 2 as well.
static char *unique_type_name(const char *plotName)
{
    const char *abbrev = ft_plot_type(plotName);
    if (!abbrev)
        abbrev = "unknown";
    char buf[160];
    for (;;) {
        // Cutting the stem at 120 characters leaves room for the number. If the number were cut
        // off, each try would give the same name and the loop could not end.
        std::snprintf(buf, sizeof buf, "%.120s%d", abbrev, int(plot_num));
        if (!type_name_taken(buf))
            break;
        plot_num++;
    }
    return dup_string(buf);
}

// A completion tree of class 14 holding "all" and, when given, the plot's vector names; the
// tree that is active stays active.
static KeywordNode *new_keyword_set(Plot *withVectors)
{
    // Emptying the class first makes the additions below build a fresh tree instead of growing the
    // active one.
    KeywordNode *active = cp_kwswap(14, nullptr);
    cp_addkword(14, "all");
    if (withVectors)
        for (DataVector *v = withVectors->vectors; v; v = v->next)
            cp_addkword(14, v->name);
    return cp_kwswap(14, active);
}

// The new plot is neither linked nor current. Its name counts as taken once plot_link has run, so
// link it before creating another.
Plot *plot_create(const char *plotName)
{
    auto *pl = static_cast<Plot *>(vtmem_calloc(1, sizeof(Plot)));
    pl->typeName = unique_type_name(plotName);
    cp_addkword(8, pl->typeName);
    pl->keywords = new_keyword_set(nullptr);
    return pl;
}

void plot_link(Plot *pl)
{
    if (!pl)
        return;
    pl->next = plot_list;
    plot_list = pl;
    count_type_name(pl->typeName, 1);
    SimCtrlAddPlot(pl->typeName);
}

// The analysis the windows follow in a plot of this type name, by its plot type stem; 0 for a
// plot of any other, an operating point among them.
int AnalysisTypeOfName(const char *name)
{
    if (!name)
        return 0;
    // Entries are tried in table order and the first stem that begins the name wins.
    for (int i = 0; i < CKT_ANALYSIS_COUNT; i++) {
        const AnalysisType *a = ckt_analyses[i];
        if (ckt_analysis_followed(a) && a->plotType &&
            std::strncmp(name, a->plotType, std::strlen(a->plotType)) == 0)
            return i;
    }
    return 0;
}

void plot_select(const char *text)
{
    if (!text)
        return;
    // The word "new" in any case creates an empty plot and makes it current, so it can't be used
    // to find an existing one.
    if (equal_nocase(text, "new")) {
        Plot *pl = plot_create("unknown");
        pl->title = dup_string("Anonymous");
        pl->name = dup_string("unknown");
        pl->date = dup_string(ft_datestring());
        plot_link(pl);
        // the active completion set belongs to the current plot, so that removing a plot frees
        // each set once
        KeywordNode *previous = cp_kwswap(14, pl->keywords);
        pl->keywords = nullptr;
        if (plot_cur)
            plot_cur->keywords = previous;
        else
            cp_kwfree(previous);
        plot_cur = pl;
        return;
    }
    Plot *found = nullptr;
    // The list is newest first, so a prefix shared by several plots picks the latest, and an empty
    // text picks the head.
    for (Plot *p = plot_list; p; p = p->next)
        if (plot_prefix_match(text, p->typeName)) {
            found = p;
            break;
        }
    if (!found) {
        StreamPrintf(ErrorStream, "Error: no such plot named %s\n", text);
        return;
    }
    Plot *old = plot_cur;
    // Reselecting the current plot must skip the swap: its keywords field is empty while its set
    // is active, and swapping would take the active set away.
    if (found != old) {
        KeywordNode *previous = cp_kwswap(14, found->keywords);
        found->keywords = nullptr;
        if (old)
            old->keywords = previous;
        plot_cur = found;
    }
    SimCtrlSelectCurrentPlot();
    if (found != old && !quiet_switch)
        ViewSyncPlot();
    int code = AnalysisTypeOfName(found->typeName);
    SimCtrlCheckAnalysisType(code);
    ViewSetAnalysisType(code);
}

void plot_add_loaded(Plot *pl)
{
    if (!pl)
        return;
    StreamPrintf(OutputStream, "Title: %s\nName: %s\nDate: %s\n\n", pl->title ? pl->title : "",
                 pl->name ? pl->name : "", pl->date ? pl->date : "");
    pl->keywords = new_keyword_set(pl);
    // The name that came with the plot may clash with a linked one, so it is replaced by a unique
    // name before linking.
    vtmem_free(&pl->typeName);
    pl->typeName = unique_type_name(pl->name);
    cp_addkword(8, pl->typeName);
    plot_link(pl);
    plot_select(pl->typeName);
}

void ft_loadrawfile(const char *path)
{
    StreamPrintf(OutputStream, "Loading raw data file (\"%s\") . . . ", path ? path : "");
    Plot *plots = rawfile_read(path);
    StreamPrintf(OutputStream, plots ? "done.\n" : "no data read.\n");
    // The reader hands the plots last first; they are added in file order.
    Plot *inOrder = nullptr;
    while (plots) {
        Plot *next = plots->next;
        plots->next = inOrder;
        inOrder = plots;
        plots = next;
    }
    while (inOrder) {
        Plot *next = inOrder->next;
        // plot_link overwrites the link field, so the rest of the chain is saved in next before
        // the plot is added.
        inOrder->next = nullptr;
        plot_add_loaded(inOrder);
        inOrder->written = 1;
        inOrder = next;
    }
    // Moves on once per load, so the plots of one file can share a number, such as "tran1" and
    // "ac1", while the next load starts higher.
    plot_num++;
}

// The plot must already be out of plot_list, and the count of its type name is not touched here.
// The constant plot is static and is refused.
void plot_free_unlinked(Plot *pl)
{
    if (!pl || pl == &constantplot)
        return;
    OUTforgetPlot(pl);
    plot_names_drop(pl);
    while (pl->vectors) {
        DataVector *v = pl->vectors;
        pl->vectors = v->next;
        vtmem_free(&v->name);
        vtmem_free(&v->realData);
        vtmem_free(&v->complexData);
        vtmem_free(&v->colourName);
        vtmem_free(&v);
    }
    vtmem_free(&pl->title);
    vtmem_free(&pl->date);
    vtmem_free(&pl->name);
    vtmem_free(&pl->typeName);
    cp_wlfree(pl->commands);
    cp_freevars(pl->options);
    cp_kwfree(pl->keywords);
    vtmem_free(&pl);
}

void vec_reset_types();

void vec_reset_module()
{
    // When another plot is current, its set is the active one. The constant plot's set is put back
    // into the class and the other is freed, as no keywords field holds it.
    if (plot_cur != &constantplot) {
        cp_kwfree(cp_kwswap(14, constantplot.keywords));
        constantplot.keywords = nullptr;
    }
    while (plot_list && plot_list != &constantplot) {
        Plot *pl = plot_list;
        plot_list = pl->next;
        plot_free_unlinked(pl);
    }
    // The vectors of the constant plot are freed, but the plot itself is static and its texts are
    // literals, so those stay.
    for (DataVector *v = constantplot.vectors, *next; v; v = next) {
        next = v->next;
        vtmem_free(&v->name);
        vtmem_free(&v->realData);
        vtmem_free(&v->complexData);
        vtmem_free(&v->colourName);
        vtmem_free(&v);
    }
    constantplot.vectors = nullptr;
    plot_names_drop(&constantplot);
    constantplot.scale = nullptr;
    constantplot.next = nullptr;
    plot_list = &constantplot;
    plot_cur = &constantplot;
    // The plots were freed without plot_unlinked, so their name counts are dropped here in one go.
    linked_type_names.clear();
    plot_num = 1;
    quiet_switch = 0;
    vec_reset_types();
}

// ---- the plot slots of the front end's seam table ----

static int seam_plot_select(const char *typeName)
{
    plot_select(typeName);
    return 1;
}

static int seam_plot_set_field(int field, const char *text)
{
    // The constant plot is refused because its fields point at string literals, which must not be
    // freed.
    if (!plot_cur || plot_cur == &constantplot || !text)
        return 0;
    // Field 0 is the name, 1 the title, and any other number the date.
    char **slot = field == 0 ? &plot_cur->name : field == 1 ? &plot_cur->title : &plot_cur->date;
    vtmem_free(slot);
    *slot = dup_string(text);
    return 1;
}

static int seam_plot_has_var(const char *name)
{
    if (!plot_cur || !name)
        return 0;
    for (const Variable *v = plot_cur->options; v; v = v->next)
        if (v->name && std::strcmp(v->name, name) == 0)
            return 1;
    return 0;
}

// Returns the plot's own text, which is valid until the plot is renamed or freed.
static const char *seam_plot_type_name() { return plot_cur ? plot_cur->typeName : nullptr; }

void out_install_seams()
{
    cp_seams.plotSelect = seam_plot_select;
    cp_seams.plotSetField = seam_plot_set_field;
    cp_seams.plotHasVar = seam_plot_has_var;
    cp_seams.plotTypeName = seam_plot_type_name;
}
