// View definitions: tiles of derived quantities ("name = expression"), hidden while a plot
// runs and evaluated into a vector of the finished plot; and the view command.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/ftnumber.h"
#include "base/vtmem.h"
#include "frontend/cpcsh.h"
#include "frontend/ftrun.h"
#include "output/deckout.h"
#include "output/veccmds.h"
#include "output/vecdefs.h"
#include "shell/idlestep.h"
#include "shell/liveview.h"

namespace {

// Keeps each derived quantity as a word list and computes it with the let command once its plot
// has data. LiveViewCommand parses a request, stores any expression through ViewDefine and adds
// the tile. Around a run, LiveHideExpressionTiles must come before LiveEvalExpressionTiles: hiding
// negates a tile's analysis type and decides on a full redraw, and evaluation reads that decision
// and turns the type back. The vector owns its lists until ViewFreeDefinitions.
std::vector<WordList *> definitions;  // each: name, "=", the expression's words

bool is_plot_type(const char *word)
{
    for (const PlotTypeEntry &e : ft_plotabs)
        if (e.abbrev && ViewSameNoCase(e.abbrev, word))
            return true;
    return false;
}

double read_number(const char *word, bool *ok)
{
    // The reader moves a cursor through writable text, so it gets a copy. A null or unreadable
    // word gives 0 with ok false.
    std::string copy = word ? word : "";
    char *cursor = copy.data();
    int error = 0;
    double value = inp_readnumber(&cursor, &error, 0);
    *ok = word && !error;
    return *ok ? value : 0;
}

void hide_tile(const char *name)
{
    ViewState &s = liveView;
    // Decided here because eval_tile clears analysisStarted after the first definition, while
    // fullRedraw must hold for all of them.
    s.fullRedraw = s.analysisStarted || idle.forceRestart;
    for (ViewTile *t = s.tileList; t; t = t->next) {
        if (t->analysisType != s.currentType || std::strcmp(t->vectorName, name) != 0)
            continue;
        // A type of 3 becomes -3, which no longer matches the current type but still tells
        // eval_tile what to restore.
        t->analysisType = static_cast<int16_t>(-t->analysisType);
        if (s.fullRedraw && t->box.bottom != 0)
            GdiFillBox(ViewInnerBox(t->box));
        return;
    }
}

void eval_tile(const WordList *definition)
{
    ViewState &s = liveView;
    s.exprRescale = s.fullRedraw;
    s.exprRedraw = !s.fullRedraw;
    ViewTile *tile = nullptr;
    for (ViewTile *t = s.tileList; t && !tile; t = t->next) {
        if (std::strcmp(t->vectorName, definition->word) != 0)
            continue;
        // A tile with no type yet adopts the current one.
        if (t->analysisType == 0)
            t->analysisType = static_cast<int16_t>(s.currentType);
        if (t->analysisType == -s.currentType)
            t->analysisType = static_cast<int16_t>(s.currentType);
        if (t->analysisType == s.currentType)
            tile = t;
    }
    if (tile && plot_cur) {
        ft_acmode_from_plot();
        // The rewrite works on a copy, so the stored definition can be evaluated again for the
        // next plot.
        WordList *copy = ft_rewrite_outnames(cp_wlcopy(definition));
        com_let(copy);
        if (copy)
            cp_wlfree(copy);
        tile->plot = plot_cur;
        tile->plotName = plot_cur->name;
        if (s.exprRescale) {
            // Both limits go back to 0 before a full redraw, so the old run's range is not carried
            // over.
            tile->xLow = tile->xHigh = 0;
            ViewRedrawTile(tile);
        } else {
            if (DataVector *v = ViewFindVector(plot_cur, tile->vectorName)) {
                ViewDrawTile(plot_cur, 0, v, tile);
                if (tile->remote)
                    tile->remoteState = 1;
            }
        }
    }
    // Reset even when no tile matched, so the flags do not leak into other drawing.
    s.exprRedraw = s.exprRescale = 0;
    s.analysisStarted = 0;
}

}  // namespace

void ViewDefine(const char *name, const WordList *expression)
{
    WordList *head = cp_wlsingle(name);
    // Called while the list holds the name alone; after the appends below it would also be given
    // "=" and the expression.
    com_save(head);
    head = cp_wlappend(head, cp_wlsingle("="));
    head = cp_wlappend(head, cp_wlcopy(expression));
    definitions.push_back(head);
}

void ViewDefineAlias(const char *aliasValue, const char *name)
{
    WordList *words = cp_readwords(aliasValue);
    if (!words)
        return;
    // A single word without an operator, such as v(2), is a plain renaming and stays an alias;
    // v(1)-v(2) or several words become a definition.
    if (!words->next && words->word && !std::strpbrk(words->word, "-^+*/|&<>~")) {
        cp_wlfree(words);
        return;
    }
    ViewDefine(name, words);
    cp_wlfree(words);
    WordList *alias = cp_wlsingle(name);
    // The alias goes once the definition exists, so the name stands for the computed vector and is
    // not expanded.
    com_unalias(alias);
    cp_wlfree(alias);
}

int ViewIsDefined(const char *name)
{
    for (WordList *d : definitions)
        if (d->word && name && ViewSameNoCase(d->word, name))
            return 1;
    return 0;
}

std::string ViewDefinitionText(const char *name)
{
    // This match is case-sensitive, unlike ViewIsDefined: a definition "out" is found there as
    // "OUT", but not here.
    for (WordList *d : definitions)
        if (d->word && name && std::strcmp(d->word, name) == 0) {
            char *text = cp_wltostring(d);
            std::string result = text ? text : "";
            vtmem_free(&text);
            return result;
        }
    return "";
}

void LiveHideExpressionTiles()
{
    for (WordList *d : definitions)
        hide_tile(d->word);
}

void LiveEvalExpressionTiles()
{
    for (WordList *d : definitions)
        eval_tile(d);
}

void ViewFreeDefinitions()
{
    for (WordList *d : definitions)
        cp_wlfree(d);
    definitions.clear();
}

void LiveViewCommand(WordList *words)
{
    if (!words || !words->word || !is_plot_type(words->word) || !words->next)
        return;
    const char *analysis = words->word;
    // The rewrite gets a copy, which is freed at the end; the caller keeps its own words.
    WordList *rest = ft_rewrite_outnames_in(cp_wlcopy(words->next), 0);
    if (!rest)
        return;
    std::string name = rest->word ? rest->word : "";
    double low = 0, high = 0;
    WordList *after = rest->next;
    // "=" counts directly after the name or after two limit words: "x = a - b" leaves both limits
    // 0, and "x 0 5 = a - b" sets 0 and 5. A limit that cannot be read stays 0 but still takes its
    // place.
    if (after && after->word && std::strcmp(after->word, "=") == 0) {
        ViewDefine(name.c_str(), after->next);
    } else if (after) {
        bool ok;
        double value = read_number(after->word, &ok);
        if (ok)
            low = value;
        if (WordList *h = after->next) {
            value = read_number(h->word, &ok);
            if (ok)
                high = value;
            if (h->next && h->next->word && std::strcmp(h->next->word, "=") == 0)
                ViewDefine(name.c_str(), h->next->next);
        }
    }
    const char *value = ft_valiasvalue(name.c_str());
    // A value equal to the name itself is no alias, and defining it would make the name refer to
    // itself.
    if (value && std::strcmp(value, name.c_str()) != 0)
        ViewDefineAlias(value, name.c_str());
    ViewAddTile(analysis, name.c_str(), low, high);
    cp_wlfree(rest);
}
