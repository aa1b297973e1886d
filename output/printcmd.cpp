// The print command: short results as "name = value" lines, long ones as SPICE2-style column
// listings with page banners, headings and transient re-sampling.
#include "output/printcmd.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/ftnumber.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/ftparse.h"
#include "output/deckout.h"
#include "output/listing.h"
#include "output/outpage.h"
#include "output/vecdefs.h"

// Evaluates the words of a print command and writes the resulting vectors as text. com_print
// drives it: it parses a copy of the words, gathers the result vectors, picks a form, and hands
// them to print_lines or print_columns. Vectors whose length differs from the scale's are split
// off and follow as lines once the columns are done. The printing functions only borrow the
// vectors; print_columns owns just its copy of the scale. pauseState is the shared interrupt flag:
// print_columns stops on it, and com_print clears it at the end.
static std::string element_text(const DataVector *v, int i)
{
    if (isreal(v)) {
        if (!v->realData)
            return "???";
        return ft_fmtnumber(v->realData[i]);
    }
    if (!v->complexData)
        return "???";
    std::string re = ft_fmtnumber(v->complexData[i].real);
    return re + "," + ft_fmtnumber(v->complexData[i].imag);
}

static std::string label_of(DataVector *v, bool plotPrefix)
{
    // The base name is handed over to the caller, so it is freed as soon as the string holds its
    // own copy.
    char *base = vec_base_name(v);
    std::string label = base;
    vtmem_free(&base);
    if (plotPrefix && v->plot && v->plot->typeName)
        label = std::string(v->plot->typeName) + "." + label;
    // Trailing blanks would show up before the " = ". The cast is needed because isspace is
    // undefined for negative char values.
    while (!label.empty() && std::isspace(static_cast<unsigned char>(label.back())))
        label.pop_back();
    return label;
}

static void print_lines(const std::vector<DataVector *> &results, bool plotPrefix)
{
    for (DataVector *v : results) {
        std::string label = label_of(v, plotPrefix);
        // A vector of length 0 does not take this branch; it comes out as an empty pair of
        // brackets.
        if (v->length == 1) {
            out_page_printf("%s = %s\n", label.c_str(), element_text(v, 0).c_str());
            continue;
        }
        std::string text = label + " = (  ";
        int column = 10;
        for (int i = 0; i < v->length; i++) {
            std::string value = element_text(v, i);
            text += value;
            // Follows the tab stops: the position after the value is rounded up to the next stop,
            // counted from 1. With 12-character values, 10 becomes 8 * (29 / 8) + 1 = 25, then 41,
            // 57 and 73; 73 is past 60, so the fourth value ends the row.
            column = 8 * ((column + int(value.size()) + 7) / 8) + 1;
            if (column <= 60) {
                text += "\t";
            } else {
                text += "\n\t";
                column = 9;
            }
        }
        text += ")\n";
        out_page_text(text);
    }
}

// A complex vector prints two numbers per row and so takes twice the room.
static int column_width(const DataVector *v) { return isreal(v) ? 16 : 32; }

// The scale a column listing of these vectors is printed against, or none.
static DataVector *listing_scale(const std::vector<DataVector *> &results)
{
    // Needs at least one result, as the first one decides the plot. The pointer returned is the
    // plot's own scale, not a copy.
    Plot *plot = results[0]->plot;
    int32_t noscale = 0;
    if (cp_getvar("noprintscale", VAR_BOOL, &noscale, sizeof noscale) || !plot || !plot->hasReference || !plot->scale)
        return nullptr;
    return plot->scale;
}

// Prints the listing; false when it was interrupted or refused.
static bool print_columns(const std::vector<DataVector *> &results)
{
    int width = 80;
    if (!cp_getvar("width", VAR_NUMBER, &width, sizeof width))
        width = 80;
    if (width < 40)
        width = 40;
    int digits = 6;
    if (!cp_getvar("numdgt", VAR_NUMBER, &digits, sizeof digits) || digits < 0)
        digits = 6;

    Plot *plot = results[0]->plot;
    DataVector *scale = listing_scale(results);
    // When the first result already is the scale, no scale column is added, as it would be listed
    // twice. Otherwise a private copy leads every group and is freed at the end.
    scale = scale && !vec_same(scale, results[0]) ? vec_copy(scale) : nullptr;

    bool ok = true;
    size_t next = 0;
    while (ok && next < results.size()) {
        std::vector<DataVector *> group;
        // At width 80, 8 plus a real scale makes 24; three real vectors bring it to 72, and a
        // fourth would need 88, so it opens the next group.
        int used = 8;
        if (scale) {
            group.push_back(scale);
            used += column_width(scale);
        }
        while (next < results.size()) {
            int w = column_width(results[next]);
            // The size test lets a group take its second member even when that is too wide.
            // Without it, a complex vector beside the scale at width 40 (24 + 32 = 56) would never
            // be placed and the outer loop would not end.
            if (group.size() >= 2 && used + w > width)
                break;
            group.push_back(results[next++]);
            used += w;
        }

        ft_print_header(plot, width);
        // Leaving by break rather than return keeps the release of the scale copy below on every
        // path.
        if (pauseState) {
            ok = false;
            break;
        }
        int count = int(group.size());
        std::string heads = ft_print_colheads(group.data(), 0, count);
        int length = 0;
        for (DataVector *v : group)
            if (v->length > length)
                length = v->length;
        // The length goes in as the longest of the group and is read back afterwards, so the row
        // loop must use the value left here. The headings wait until this has succeeded.
        DataVector **items = ft_resample(group.data(), count, &length);
        if (!items) {
            ok = false;
            break;
        }
        out_page_text(heads);
        out_page_text("\n\n\n");
        for (int i = 0; ok && i < length; i++) {
            std::string row;
            for (int c = 0; c < count; c++) {
                const DataVector *v = items[c];
                // A vector that has run out is filled with tabs, two for a real and four for a
                // complex one, to keep later columns in place.
                if (i < v->length && isreal(v))
                    row += out_format("%.*le\t", digits, v->realData ? v->realData[i] : 0.0);
                else if (i < v->length)
                    row += out_format("%.*le,\t%.*le\t", digits, v->complexData ? v->complexData[i].real : 0.0,
                                      digits, v->complexData ? v->complexData[i].imag : 0.0);
                else
                    row += isreal(v) ? "\t\t" : "\t\t\t\t";
                // On an interrupt the part of the row built so far is still printed and closed
                // with a line end.
                if (pauseState) {
                    out_page_text(row);
                    out_page_text("\n");
                    ok = false;
                    break;
                }
            }
            if (!ok)
                break;
            row += out_format("\t%d\n", i);
            out_page_text(row);
        }
        // The form feed only separates groups; none follows the last.
        if (ok && next < results.size())
            out_page_text("\f\n");
    }
    if (scale) {
        // The members go first, since they are reached through the vector freed last.
        vtmem_free(&scale->name);
        vtmem_free(&scale->realData);
        vtmem_free(&scale->complexData);
        vtmem_free(&scale->colourName);
        vtmem_free(&scale);
    }
    return ok;
}

void com_print(WordList *args)
{
    g_print_in_progress = 1;
    ft_acmode_from_plot();
    // Works on a copy, so the caller keeps its own list; no arguments at all is allowed.
    WordList *words = ft_rewrite_outnames(args ? cp_wlcopy(args) : nullptr);

    int mode = 0;  // 0 chosen by length, 'c' columns, 'l' lines
    if (words && words->word && (std::strcmp(words->word, "col") == 0 || std::strcmp(words->word, "line") == 0)) {
        mode = words->word[0] == 'c' ? 'c' : 'l';
        WordList *rest = words->next;
        // The keyword is cut off from the rest on both sides, so that freeing it leaves the
        // remaining words alone.
        if (rest)
            rest->previous = nullptr;
        words->next = nullptr;
        cp_wlfree(words);
        words = rest;
    }

    ParseNode *trees = words ? ft_parsewords(words, 0) : nullptr;
    std::vector<DataVector *> results;
    for (ParseNode *tree = trees; tree; tree = tree->next) {
        DataVector *v = ft_evaluate(tree);
        // A failed expression is reported and skipped; the others are still printed.
        if (!v) {
            StreamPrintf(ErrorStream, "Error: Cannot evaluate %s\n", tree->name ? tree->name : "");
            continue;
        }
        // One expression can yield several vectors, linked through chain.
        for (; v; v = v->chain)
            results.push_back(v);
    }
    if (trees)
        ft_freetree(trees);
    if (words)
        cp_wlfree(words);

    if (!results.empty()) {
        // Names carry their plot's type name as soon as one vector comes from another plot than
        // the first.
        bool plotPrefix = false;
        for (DataVector *v : results)
            if (v->plot != results[0]->plot)
                plotPrefix = true;
        // Without a keyword, a single vector longer than one point turns the whole command to
        // columns.
        if (!mode) {
            mode = 'l';
            for (DataVector *v : results)
                if (v->length > 1)
                    mode = 'c';
        }
        out_page_init();
        if (mode == 'l') {
            print_lines(results, plotPrefix);
        } else {
            // a vector of another length than the scale was not taken at the scale's points:
            // it is listed on its own, never against values of the scale it does not belong to
            std::vector<DataVector *> columns, apart;
            const DataVector *scale = listing_scale(results);
            for (DataVector *v : results)
                (scale && v->length != scale->length ? apart : columns).push_back(v);
            for (DataVector *v : apart)
                StreamPrintf(ErrorStream, "Note: %s has %d points, the scale %s %d: listed on its own\n",
                             label_of(v, plotPrefix).c_str(), v->length, scale->name, scale->length);
            // print_columns reads the first element, so it must not be called with an empty list.
            // After an interrupt the separate vectors are not printed either.
            if (columns.empty() || print_columns(columns))
                print_lines(apart, plotPrefix);
        }
    }
    // Only now are the resampled vectors done with. Clearing pauseState keeps an interrupt of this
    // print from stopping the next one.
    ft_free_resampled();
    g_print_in_progress = 0;
    pauseState = 0;
}
