// Vector and plot commands: let (with bracket lists), unlet, cross, display, destroy, setplot,
// load and write; the component noise table; numbers with scale letters for the dialogs.
#include "output/veccmds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
#include "output/outitf.h"
#include "output/outpage.h"
#include "output/rawfile.h"
#include "output/vecdefs.h"

// Copies the word's text into a std::string so the buffer from cp_dequote can be freed here; a
// null word gives an empty string.
static std::string dequoted(const char *word)
{
    char *copy = cp_dequote(word ? word : "");
    std::string text = copy;
    vtmem_free(&copy);
    return text;
}

// A new word list of the given first text (when not empty) and copies of the words from `from` on.
static WordList *expression_words(const std::string &first, const WordList *from)
{
    WordList *head = first.empty() ? nullptr : cp_wlsingle(first.c_str());
    return cp_wlappend(head, from ? cp_wlcopy(from) : nullptr);
}

// Frees the record and what it owns without touching any list, so callers move the list head past
// the record before they call this.
static void free_record(DataVector *v)
{
    vtmem_free(&v->name);
    vtmem_free(&v->realData);
    vtmem_free(&v->complexData);
    vtmem_free(&v->colourName);
    vtmem_free(&v);
}

// ---- let ----

// Reads the indices of a target holding '['; -1 after the message, else the count (0: none).
static int read_indices(const std::string &target, size_t open, int *indices)
{
    // Reads one bracket pair per pass: "v[1][2]" with `open` at 1 stores 1 and 2 and returns 2. A
    // '[' with no digit after it ends the reading with the count so far.
    int count = 0;
    size_t at = open;
    while (at < target.size() && target[at] == '[') {
        size_t p = at + 1;
        if (p >= target.size() || !std::isdigit(static_cast<unsigned char>(target[p])))
            break;
        long value = 0;
        while (p < target.size() && std::isdigit(static_cast<unsigned char>(target[p]))) {
            // Digits stop counting once the value reaches 100000000, so it stays at or below
            // 999999999 and fits an int. The remaining digits are still skipped to reach the ']'.
            if (value < 100000000)
                value = value * 10 + (target[p] - '0');
            p++;
        }
        // After a ']' the name must end or open another bracket, so "v[1]x" is refused.
        if (p >= target.size() || target[p] != ']' || (p + 1 < target.size() && target[p + 1] != '[')) {
            StreamPrintf(ErrorStream, "Error: bad variable name %s\n", target.c_str());
            return -1;
        }
        // `indices` has room for MAXDIMS entries; further brackets are checked for form but not
        // stored.
        if (count < MAXDIMS)
            indices[count++] = int(value);
        at = p + 1;
    }
    return count;
}

// Calls ft_evaluate once, on the first tree. Unlike in evaluate_all, the words stay with the
// caller, which frees them.
static DataVector *evaluate_words(WordList *words)
{
    ParseNode *trees = ft_parsewords(words, 1);
    if (!trees)
        return nullptr;
    DataVector *result = ft_evaluate(trees);
    ft_freetree(trees);
    return result;
}

// The vectors of every expression of the words, each result's chain in order; false when the
// words do not parse or an expression fails. The words are freed.
static bool evaluate_all(WordList *words, std::vector<DataVector *> &out)
{
    ParseNode *trees = ft_parsewords(words, 1);
    cp_wlfree(words);
    if (!trees)
        return false;
    for (ParseNode *t = trees; t; t = t->next) {
        DataVector *v = ft_evaluate(t);
        // Vectors of earlier expressions stay in `out` after a failure, so a caller must not use
        // the list when this returns false.
        if (!v) {
            ft_freetree(trees);
            return false;
        }
        // One expression can give several vectors, as a wildcard does; the chain is flattened here
        // so that callers see one plain list.
        for (; v; v = v->chain)
            out.push_back(v);
    }
    ft_freetree(trees);
    return true;
}

// Stores the values of the result at an indexed place of an existing vector.
static void store_indexed(const std::string &name, const int *indices, int count, DataVector *value)
{
    // Looks for the target among the permanent vectors of the current plot, ignoring case; the
    // first match in the list, which is the newest, is taken.
    DataVector *target = nullptr;
    if (plot_cur)
        for (DataVector *v = plot_cur->vectors; v && !target; v = v->next)
            if ((v->flags & VF_PERMANENT) && equal_nocase(v->name, name.c_str()))
                target = v;
    if (!target) {
        StreamPrintf(ErrorStream, "Error: no such vector %s\n", name.c_str());
        return;
    }
    // The offset of the indexed element: row-major over the vector's dimensions.
    long offset = 0;
    // A vector with no dimensions set, or just one, is indexed as a single dimension whose size is
    // its length.
    int dimCount = target->numDims > 1 ? target->numDims : 1;
    for (int i = 0; i < count; i++) {
        long size = i < dimCount && target->numDims > 1 ? target->dims[i] : target->length;
        // Refuses more indices than dimensions as well as an index at or past its dimension's
        // size. Nothing has been stored yet, so the target stays unchanged.
        if (count > dimCount || indices[i] >= size) {
            StreamPrintf(ErrorStream, "Error: bad index %d\n", indices[i]);
            return;
        }
        // For dims 3 by 4, the indices [1][2] give 0 * 3 + 1 = 1, then 1 * 4 + 2 = 6.
        offset = offset * size + indices[i];
    }
    // Dimensions without an index count as index 0, so a partial index names the start of a block:
    // [1] in a 3 by 4 vector gives 1 * 4 = 4, the first element of the second row.
    for (int i = count; i < dimCount; i++)
        offset *= target->dims[i];
    // Writes consecutive elements from the offset on and stops at the end of whichever vector runs
    // out first; the target does not grow.
    for (int k = 0; k < value->length && offset + k < target->length; k++) {
        double re = isreal(value) ? value->realData[k] : value->complexData[k].real;
        double im = isreal(value) ? 0.0 : value->complexData[k].imag;
        // A real target stays real and takes the real part alone; the imaginary part of a complex
        // value is dropped.
        if (isreal(target)) {
            target->realData[offset + k] = re;
        } else {
            target->complexData[offset + k].real = re;
            target->complexData[offset + k].imag = im;
        }
    }
}

// Builds a new permanent vector from the result rather than linking the result itself, so the
// stored vector has its own name and its own data.
static void define_vector(const std::string &name, DataVector *result)
{
    vec_unlet(name.c_str());
    // A result flagged real but without real data is stored as complex, and its values are then
    // zeros.
    bool real = isreal(result) && result->realData;
    // The result's own kind bits are cleared first so that exactly one of VF_REAL and VF_COMPLEX
    // is set. The flag must agree with the array that the loop below fills.
    uint16_t flags = uint16_t((result->flags & ~(VF_REAL | VF_COMPLEX)) | VF_PERMANENT | (real ? VF_REAL : VF_COMPLEX));
    DataVector *v = vec_alloc(name.c_str(), result->type, flags, result->length);
    for (int i = 0; i < result->length; i++) {
        if (real) {
            v->realData[i] = result->realData[i];
        } else if (isreal(result)) {
            v->complexData[i].real = result->realData ? result->realData[i] : 0.0;
        } else if (result->complexData) {
            v->complexData[i] = result->complexData[i];
        }
    }
    v->minimum = result->minimum;
    v->maximum = result->maximum;
    v->gridType = result->gridType;
    v->plotStyle = result->plotStyle;
    v->numDims = result->numDims;
    // Copies the whole fixed-size array whatever numDims is; entries past numDims carry no
    // meaning.
    std::memcpy(v->dims, result->dims, sizeof v->dims);
    // A scale of another plot would dangle once that plot goes.
    v->scale = result->scale && result->scale->plot == plot_cur ? result->scale : nullptr;
    vec_new(v);
    // Class 14 is the completion set of the current plot's vector names; plot_kill swaps it when
    // the current plot goes.
    cp_addkword(14, v->name);
}

// Splits the words into a target and an expression, then takes one of three ways: a bracket list
// goes to vec_from_list, an indexed target to store_indexed, and anything else to define_vector.
// Without words it lists the vectors.
void com_let(WordList *words)
{
    if (!words) {
        com_display(nullptr);
        return;
    }
    std::string target = dequoted(words->word);
    std::string first;
    const WordList *rest = words->next;
    size_t eq = target.find('=');
    // The '=' may sit inside the first word: "x=a" gives target "x" and first expression text "a".
    if (eq != std::string::npos) {
        first = target.substr(eq + 1);
        target.resize(eq);
    } else {
        // Otherwise the second word must begin with '='. In "x =3 +4" the text "3" after the sign
        // becomes the first expression word and "+4" follows from `rest`.
        if (!rest || !rest->word || rest->word[0] != '=') {
            StreamPrintf(ErrorStream, "Error: bad let syntax\n");
            return;
        }
        first = rest->word + 1;
        rest = rest->next;
    }
    // "all" is the wildcard for vectors, as com_write uses it, so it can't name one; names holding
    // '@' are refused too.
    if (target.empty() || target == "all" || target.find('@') != std::string::npos) {
        StreamPrintf(ErrorStream, "Error: bad variable name %s\n", target.c_str());
        return;
    }
    int indices[MAXDIMS];
    int indexCount = 0;
    size_t open = target.find('[');
    bool bracketed = open != std::string::npos;
    if (bracketed) {
        indexCount = read_indices(target, open, indices);
        if (indexCount < 0)
            return;
        // The brackets are cut off once the indices are read, as the lookup in store_indexed
        // compares the bare name.
        target.resize(open);
    }
    WordList *expr = expression_words(first, rest);
    // Null means that nothing followed the '=', neither in its own word nor after it.
    if (!expr) {
        StreamPrintf(ErrorStream, "Error: bad let syntax\n");
        return;
    }
    // A '[' that starts the value marks a list of plain numbers, which is read without the
    // expression parser. A target with brackets of its own doesn't take this way.
    if (!bracketed && expr->word && expr->word[0] == '[') {
        vec_from_list(expr, target.c_str());
        cp_wlfree(expr);
        return;
    }
    DataVector *result = evaluate_words(expr);
    cp_wlfree(expr);
    if (!result)
        return;
    // A wildcard can give several results; the first one is used and the rest are left alone.
    if (result->chain)
        StreamPrintf(ErrorStream, "Warning: extra wildcard values ignored\n");
    if (indexCount > 0)
        store_indexed(target, indices, indexCount, result);
    else
        define_vector(target, result);
}

void com_unlet(WordList *words)
{
    for (WordList *w = words; w; w = w->next)
        vec_unlet(w->word);
}

// Takes the list with its brackets attached to numbers or as words of their own, so "[1 2 3]" and
// "[ 1,2 3 ]" give the same values. All numbers are read before the old vector is removed, so a
// bad number leaves that vector in place.
void vec_from_list(WordList *words, const char *name)
{
    std::vector<double> values;
    for (WordList *w = words; w; w = w->next) {
        const char *text = w->word ? w->word : "";
        if (text[0] == ']')
            break;
        if (text[0] == '[')
            text++;
        // A lone '[' leaves no text after the bracket is stepped over, so the numbers start with
        // the next word.
        if (!*text || *text == ']')
            continue;
        // A word may hold several numbers separated by commas, as in [1,2,3].
        std::string word = text;
        // numparse moves the cursor past the number it reads, so it works on a writable copy of
        // the word.
        char *cursor = &word[0];
        for (;;) {
            double *value = numparse(&cursor, 0);
            if (!value) {
                StreamPrintf(ErrorStream, "Error: bad number %s\n", text);
                return;
            }
            values.push_back(*value);
            // A comma at the end of a word or just before ']' closes the word without asking for
            // another number, so "1," followed by "2" reads as two values.
            if (*cursor != ',' || !cursor[1] || cursor[1] == ']')
                break;
            cursor++;
        }
        // For "[1,2,3]" the cursor stops at the ']' after the 3, which ends the list; later words
        // are ignored.
        if (std::strchr(cursor, ']'))
            break;
    }
    vec_unlet(name);
    // An empty list still makes a vector, of length 0.
    DataVector *v = vec_alloc(name, SV_NOTYPE, VF_REAL | VF_PERMANENT, int(values.size()));
    for (size_t i = 0; i < values.size(); i++)
        v->realData[i] = values[i];
    vec_new(v);
    cp_addkword(14, v->name);
}

// ---- cross ----

void com_cross(WordList *words)
{
    // Needs a name and an index; with fewer words it returns without a message and creates
    // nothing.
    if (!words || !words->next)
        return;
    std::string name = words->word;
    std::string number = words->next->word;
    char *cursor = number.empty() ? nullptr : &number[0];
    double *value = cursor ? numparse(&cursor, 1) : nullptr;
    if (!value) {
        StreamPrintf(ErrorStream, "Error: bad number %s\n", number.c_str());
        return;
    }
    // The index is cut toward zero: 2.9 gives 2, and -0.5 gives -0, which is not below zero and so
    // passes as index 0.
    double truncated = std::trunc(*value);
    if (truncated < 0) {
        StreamPrintf(ErrorStream, "Error: bad index %d\n", int(truncated));
        return;
    }
    // The cap keeps the conversion in range even where long has 32 bits. An index that large lies
    // past the end of the vectors and yields zeros below.
    long index = truncated > 2e9 ? 2000000000L : long(truncated);
    std::vector<DataVector *> chain;
    if (words->next->next && !evaluate_all(cp_wlcopy(words->next->next), chain))
        return;
    // A single complex vector makes the whole result complex; real inputs then get an imaginary
    // part of 0.
    bool complex = false;
    for (DataVector *v : chain)
        if (!isreal(v))
            complex = true;
    vec_unlet(name.c_str());
    int length = int(chain.size());
    DataVector *out = vec_alloc(name.c_str(), chain.empty() ? SV_NOTYPE : chain[0]->type,
                                complex ? VF_COMPLEX : VF_REAL, length);
    // Element k is the value of the k-th vector at `index`, or 0 where that vector is too short.
    // With index 1, a = {5, 6} and b = {7} give {6, 0}.
    for (int k = 0; k < length; k++) {
        DataVector *v = chain[size_t(k)];
        double re = 0.0, im = 0.0;
        if (index < v->length) {
            if (isreal(v)) {
                re = v->realData ? v->realData[index] : 0.0;
            } else if (v->complexData) {
                re = v->complexData[index].real;
                im = v->complexData[index].imag;
            }
        }
        if (complex)
            out->complexData[k] = {re, im};
        else
            out->realData[k] = re;
    }
    vec_new(out);
    out->flags |= VF_PERMANENT;
    cp_addkword(14, out->name);
}

// ---- display ----

void vec_describe(DataVector *v)
{
    const char *type = ft_type_name(v->type);
    std::string text = out_format("    %-20s: %s, %s, %d long", v->name, type ? type : "notype",
                                  isreal(v) ? "real" : "complex", int(v->length));
    if (v->flags & VF_MINGIVEN)
        text += out_format(", min = %lg", v->minimum);
    if (v->flags & VF_MAXGIVEN)
        text += out_format(", max = %lg", v->maximum);
    // The table is indexed by gridType itself. Types 0 and 1 have no text, and the range check
    // below keeps them and unknown types out of the lookup.
    static const char *const grids[] = {nullptr, nullptr, "loglog", "xlog", "ylog", "polar", "smith"};
    if (v->gridType >= 2 && v->gridType <= 6)
        text += out_format(", grid = %s", grids[v->gridType]);
    if (v->plotStyle == 1)
        text += ", plot = comb";
    else if (v->plotStyle == 2)
        text += ", plot = point";
    if (v->colourName)
        text += out_format(", color = %s", v->colourName);
    if (v->scale)
        text += out_format(", scale = %s", v->scale->name);
    // Dimensions are shown from two upward, as a single one would repeat the length; 3 by 4 prints
    // as ", dims = [3, 4]".
    if (v->numDims >= 2) {
        text += ", dims = [";
        for (int i = 0; i < v->numDims && i < MAXDIMS; i++)
            text += out_format("%d%s", int(v->dims[i]), i + 1 < v->numDims ? ", " : "]");
    }
    text += v->plot && v->plot->scale == v ? " [default scale]\n" : "\n";
    out_page_text(text);
}

// With names, describes each vector found, following the chain that a wildcard gives, and carries
// on after a name that isn't found. Without names, lists the current plot; com_let and com_load
// use it that way.
void com_display(WordList *words)
{
    out_page_init();
    if (words) {
        for (WordList *w = words; w; w = w->next) {
            std::string name = dequoted(w->word);
            DataVector *found = vec_get(name.c_str());
            if (!found)
                StreamPrintf(ErrorStream, "Error: no such vector as %s.\n", name.c_str());
            for (DataVector *v = found; v; v = v->chain)
                vec_describe(v);
        }
        return;
    }
    if (!plot_cur || !plot_cur->vectors) {
        StreamPrintf(OutputStream, "There are no vectors currently active.\n");
        return;
    }
    out_page_text("Here are the vectors currently active:\n\n");
    out_page_printf("Title: %s\n", plot_cur->title ? plot_cur->title : "");
    out_page_printf("Name: %s (%s)\nDate: %s\n\n", plot_cur->typeName ? plot_cur->typeName : "",
                    plot_cur->name ? plot_cur->name : "", plot_cur->date ? plot_cur->date : "");
    // Sorting works on a separate array of pointers, so the order of the plot's own list, newest
    // first, stays as it is.
    std::vector<DataVector *> all;
    for (DataVector *v = plot_cur->vectors; v; v = v->next)
        all.push_back(v);
    int32_t nosort = 0;
    // With nosort set the list order is shown. Otherwise names sort by character code, capitals
    // before small letters, and equal names keep their list order.
    if (!cp_getvar("nosort", VAR_BOOL, &nosort, sizeof nosort))
        std::stable_sort(all.begin(), all.end(),
                         [](DataVector *a, DataVector *b) { return std::strcmp(a->name, b->name) < 0; });
    for (DataVector *v : all)
        vec_describe(v);
}

// ---- destroy and setplot ----

static bool is_constants(const Plot *p) { return p->typeName && std::strcmp(p->typeName, "constants") == 0; }

// Takes the plot out of the list and frees it with its vectors, texts, commands and options. A
// null plot, a constants plot or one that isn't in the list is left untouched.
void plot_kill(Plot *plot)
{
    if (!plot)
        return;
    if (plot == &constantplot || is_constants(plot)) {
        StreamPrintf(ErrorStream, "Error: can't destroy the constant plot\n");
        return;
    }
    // The predecessor is needed twice: to unlink the plot, and as the new current plot if the
    // current one is removed.
    Plot *previous = nullptr;
    Plot *p = plot_list;
    while (p && p != plot) {
        previous = p;
        p = p->next;
    }
    if (!p) {
        StreamPrintf(ErrorStream, "Internal Error: kill plot -- not in list\n");
        return;
    }
    // Done while the plot is still whole, so that neither the output side nor the name index keeps
    // a pointer to records freed below.
    OUTforgetPlot(plot);
    plot_names_drop(plot);
    // Each pass must remove the head of the list, or the loop wouldn't end; the check after
    // vec_free makes sure of it.
    while (DataVector *v = plot->vectors) {
        vec_free(v);
        if (plot->vectors == v) {  // not freed (a record that names another plot): taken out here
            plot->vectors = v->next;
            free_record(v);
        }
    }
    if (previous)
        previous->next = plot->next;
    else
        plot_list = plot->next;
    // Must come before the texts are freed below, since the plot gives up its type name here.
    plot_unlinked(plot);
    if (plot == plot_cur) {
        // plot_list is already updated, so removing the head selects the new head. In a list A, B,
        // C, removing a current B selects A, and removing a current A selects B. An emptied list
        // leaves no current plot.
        Plot *next = previous ? previous : plot_list;
        // The completion set of the removed plot is the active one; the new current plot's
        // own set takes its place.
        cp_kwfree(cp_kwswap(14, next ? next->keywords : nullptr));
        // The set now belongs to the active completion; keeping the pointer here as well would
        // give it two owners.
        if (next)
            next->keywords = nullptr;
        plot_cur = next;
        if (next)
            plot_select(next->typeName);
    } else {
        // A plot that isn't current holds its completion set itself, so it is freed directly and
        // the active set stays.
        cp_kwfree(plot->keywords);
    }
    vtmem_free(&plot->title);
    vtmem_free(&plot->date);
    vtmem_free(&plot->name);
    vtmem_free(&plot->typeName);
    cp_wlfree(plot->commands);
    cp_freevars(plot->options);
    vtmem_free(&plot);
}

void com_destroy(WordList *words)
{
    if (!words) {
        plot_kill(plot_cur);
        return;
    }
    // "all" has this meaning when it is the sole word; next to other words it is looked up as a
    // plot name.
    if (!words->next && std::strcmp(words->word, "all") == 0) {
        for (Plot *p = plot_list, *next; p; p = next) {
            // plot_kill frees the record, so the successor is read beforehand.
            next = p->next;
            if (!is_constants(p))
                plot_kill(p);
        }
        return;
    }
    // The list is searched afresh for each word, so a name given twice gets the message the second
    // time. Names must match exactly, including case.
    for (WordList *w = words; w; w = w->next) {
        Plot *found = nullptr;
        for (Plot *p = plot_list; p && !found; p = p->next)
            if (p->typeName && std::strcmp(p->typeName, w->word) == 0)
                found = p;
        if (found)
            plot_kill(found);
        else
            StreamPrintf(ErrorStream, "Error: no such plot %s\n", w->word);
    }
}

void com_setplot(WordList *words)
{
    // With a word, selects that plot and ignores further words; without one, lists the plots and
    // marks the current one.
    if (words) {
        plot_select(words->word);
        return;
    }
    for (Plot *p = plot_list; p; p = p->next)
        StreamPrintf(OutputStream, "%s%s\t%s (%s)\n", p == plot_cur ? "Current " : "\t",
                     p->typeName ? p->typeName : "", p->title ? p->title : "", p->name ? p->name : "");
}

// ---- load and write ----

void com_load(WordList *words)
{
    if (!words) {
        ft_loadrawfile("rawspice.raw");
    } else {
        for (WordList *w = words; w; w = w->next)
            ft_loadrawfile(dequoted(w->word).c_str());
    }
    // Shows the vectors of whichever plot is current after the files have been read.
    com_display(nullptr);
}

// The two arrays run in parallel: copies[i] was made from originals[i]. Comparison is done on the
// originals, by pointer or by vec_same.
static bool listed(const std::vector<DataVector *> &copies, const DataVector *original,
                   const std::vector<DataVector *> &originals)
{
    for (size_t i = 0; i < copies.size(); i++)
        if (originals[i] == original || vec_same(originals[i], const_cast<DataVector *>(original)))
            return true;
    return false;
}

// The copy carries the base name and points to the temporary plot, but isn't linked yet; com_write
// does that once the order is final.
static DataVector *copy_for(Plot *temp, DataVector *original)
{
    DataVector *copy = vec_copy(original);
    vtmem_free(&copy->name);
    copy->name = vec_base_name(original);
    copy->plot = temp;
    return copy;
}

// Writes the vectors plot by plot. Each pass of the main loop gathers one plot's vectors, adds the
// scales they need, links copies into a temporary plot, writes it and frees the copies, so the
// real plots and their lists keep their order.
void com_write(WordList *words)
{
    std::string file = words ? dequoted(words->word) : "rawspice.raw";
    WordList *expr = words && words->next ? cp_wlcopy(words->next) : cp_wlsingle("all");

    int binary = 0;
    char type[512] = "";
    if (cp_getvar("filetype", VAR_STRING, type, sizeof type)) {
        // Every type but "binary" is written as text. "ascii" and "oct" pass silently, and an
        // unknown type gets a warning before the write goes on.
        if (std::strcmp(type, "binary") == 0)
            binary = 1;
        else if (std::strcmp(type, "ascii") != 0 && std::strcmp(type, "oct") != 0)
            StreamPrintf(ErrorStream, "Warning: strange file type %s\n", type);
    }
    int32_t append = 0;
    cp_getvar("appendwrite", VAR_BOOL, &append, sizeof append);

    std::vector<DataVector *> chain;
    if (!evaluate_all(expr, chain))
        return;

    // Vectors from plots A, B, A take two passes: both of A's first, then B's. The first vector
    // always belongs to `source`, so `remaining` shrinks on each pass and the loop ends.
    while (!chain.empty()) {
        Plot *source = chain[0]->plot;
        // The texts, commands and options are borrowed from the source plot, so they must not be
        // freed with the temporary one.
        Plot temp = {};
        if (source) {
            temp.title = source->title;
            temp.date = source->date;
            temp.name = source->name;
            temp.typeName = source->typeName;
            temp.commands = source->commands;
            temp.options = source->options;
        }
        std::vector<DataVector *> originals, copies, remaining;
        for (DataVector *v : chain) {
            if (v->plot != source) {
                remaining.push_back(v);
                continue;
            }
            originals.push_back(v);
            copies.push_back(copy_for(&temp, v));
        }
        DataVector *defaultScale = nullptr;
        if (source && source->scale) {
            for (size_t i = 0; i < originals.size() && !defaultScale; i++)
                if (vec_same(originals[i], source->scale))
                    defaultScale = copies[i];
            // The plot's default scale is written even if it wasn't asked for. It goes to the
            // front of both arrays, which keeps their indexes matched.
            if (!defaultScale) {
                originals.insert(originals.begin(), source->scale);
                copies.insert(copies.begin(), copy_for(&temp, source->scale));
                defaultScale = copies[0];
            }
        }
        // Own scales that are missing go in front, until none is missing.
        for (bool added = true; added;) {
            added = false;
            for (size_t i = 0; i < originals.size(); i++) {
                DataVector *own = originals[i]->scale;
                if (own && !listed(copies, own, originals)) {
                    originals.insert(originals.begin(), own);
                    copies.insert(copies.begin(), copy_for(&temp, own));
                    added = true;
                    // The insertion shifts the indexes, and the added scale may have a scale of
                    // its own, so the search starts again from the beginning.
                    break;
                }
            }
        }
        // Copies must point to other copies, not to the source's records, so each own scale is
        // translated through the matching index. This waits until the arrays are complete.
        for (size_t i = 0; i < copies.size(); i++) {
            DataVector *own = originals[i]->scale;
            copies[i]->scale = nullptr;
            for (size_t k = 0; own && k < originals.size(); k++)
                if (originals[k] == own || vec_same(originals[k], own))
                    copies[i]->scale = copies[k];
        }
        // Linking from the back makes the list run in the order of the array: copies a, b, c give
        // a, then b, then c.
        for (size_t i = copies.size(); i-- > 0;) {
            copies[i]->next = temp.vectors;
            temp.vectors = copies[i];
        }
        temp.scale = defaultScale;
        bool failed = rawfile_write(file.c_str(), &temp, append, binary) != 0;
        while (temp.vectors) {
            DataVector *v = temp.vectors;
            temp.vectors = v->next;
            free_record(v);
        }
        // A lookup during the write may have built a name index for the temporary plot, which
        // would otherwise outlive it.
        plot_names_drop(&temp);
        if (failed)
            break;  // said once, not again for every plot
        if (source)
            source->written = 1;
        chain = remaining;
        // Later plots must be added to the file that the first pass wrote, whatever appendwrite
        // says, or each would replace the one before.
        append = 1;
    }
}

// ---- noise table ----

void ft_noise_table()
{
    out_page_text("********* Component Noise Contibutions Over the Simulated Frequency Range\n\n");
    out_page_text("                            Integrated Noise - V^2 or A^2\n");
    out_page_text("Component                      Input           Output\n\n");
    if (plot_cur) {
        // Prints one line per vector of the current plot, in the order they were made, with its
        // first value alone.
        for (DataVector *v : vec_oldest_first(plot_cur)) {
            std::string line = out_format("%-24s :\t", v->name);
            // Names starting with 'o' are padded by 16 blanks, which moves their number from the
            // Input to the Output column.
            if (v->name[0] == 'o')
                line += out_format("%16s", "");
            if (v->length > 0 && isreal(v) && v->realData) {
                line += ft_fmtnumber(v->realData[0]);
            } else if (v->length > 0 && v->complexData) {
                std::string re = ft_fmtnumber(v->complexData[0].real);
                line += re + "," + ft_fmtnumber(v->complexData[0].imag);
            }
            line += "\n";
            out_page_text(line);
        }
    }
    out_page_text("\n");
}

// ---- numbers with scale letters ----

static double power_of_ten(int exponent)
{
    // These powers are exact in a double, so a negative exponent costs one rounding in the
    // division. Exponents outside -15 to 15 go to std::pow.
    static const double table[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (exponent >= 0 && exponent <= 15)
        return table[exponent];
    if (exponent < 0 && exponent >= -15)
        return 1.0 / table[-exponent];
    return std::pow(10.0, exponent);
}

// Builds an integer mantissa and a decimal exponent, lets the suffix adjust the exponent, and
// joins them at the end: "1.5k" gives mantissa 15 and exponent -1 + 3 = 2, so 1500. On a return of
// 0, *value is left unchanged.
int ft_scaled_atof(const char *text, double *value)
{
    const char *s = text ? text : "";
    double sign = 1.0;
    if (*s == '-') {
        sign = -1.0;
        s++;
    }
    // Empty or null text and a lone '-' count as the number 0.
    if (!*s) {
        *value = 0.0;
        return 1;
    }
    if (*s != '.' && !std::isdigit(static_cast<unsigned char>(*s)))
        return 0;
    // The mantissa is kept in 64 bits; digits beyond 18 only move the exponent.
    int64_t mantissa = 0;
    int exponent = 0;
    int digits = 0;
    for (; std::isdigit(static_cast<unsigned char>(*s)); s++) {
        // Counting starts at the first nonzero digit, so leading zeros don't use up precision.
        // Eighteen digits stay below 1e18 and fit in 64 bits.
        if (digits < 18) {
            mantissa = mantissa * 10 + (*s - '0');
            if (mantissa)
                digits++;
        } else {
            // Each integer digit left out still multiplies the number by ten.
            exponent++;
        }
    }
    if (*s == '.') {
        for (s++; std::isdigit(static_cast<unsigned char>(*s)); s++) {
            if (digits < 18) {
                mantissa = mantissa * 10 + (*s - '0');
                if (mantissa)
                    digits++;
                // Only fraction digits that enter the mantissa lower the exponent: "0.0025" gives
                // mantissa 25 and exponent -4. Those past the limit are skipped.
                exponent--;
            }
        }
    }
    bool zero = false;
    const char *tail = s;
    char c = *s;
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
        s++;
        int esign = 1;
        if (*s == '+') {
            s++;
        } else if (*s == '-' || *s == '_') {
            esign = -1;
            s++;
        }
        int e = 0;
        for (; std::isdigit(static_cast<unsigned char>(*s)); s++)
            if (e < 30)
                e = e * 10 + (*s - '0');
        if (e > 30)
            e = 30;
        // Nothing may be attached to a written exponent, so "1e3k" is refused; "1e" alone reads as
        // 1.
        if (*s && *s != '\r' && *s != ' ')
            return 0;
        exponent += esign * e;
        tail = s;
    } else {
        // One letter sets the scale, in either case. A unit may follow a scale letter, so "5kHz"
        // reads as 5000, while "5Hz" is refused because 'h' is no scale letter.
        switch (std::tolower(static_cast<unsigned char>(c))) {
        case 'f': exponent -= 15; break;
        case 'p': exponent -= 12; break;
        case 'n': exponent -= 9; break;
        case 'u': exponent -= 6; break;
        // An 'e' after the 'm' tells mega from milli: "2meg" is 2e6 and "2m" is 0.002.
        case 'm': exponent += std::tolower(static_cast<unsigned char>(s[1])) == 'e' ? 6 : -3; break;
        case 'k': exponent += 3; break;
        case 'g': exponent += 9; break;
        case '\0':
        case '\r':
        case ' ':
        case '}':
        case ')':
            break;
        case '-':
            // A '-' followed by two digits makes the whole text read as 0. The tail starts past
            // the '-' so that the check below doesn't refuse it.
            if (std::isdigit(static_cast<unsigned char>(s[1])) && std::isdigit(static_cast<unsigned char>(s[2]))) {
                zero = true;
                tail = s + 1;
                break;
            }
            return 0;
        default:
            return 0;
        }
    }
    // An operator or a non-ASCII byte in the rest of the word means that it isn't a plain number,
    // so "3k*2" is refused. The check ends at a space or carriage return, and what follows is
    // ignored.
    for (const char *t = tail; *t; t++) {
        unsigned char u = static_cast<unsigned char>(*t);
        if (u == '\r' || u == ' ')
            break;
        if (u == '*' || u == '+' || u == '-' || u == '/' || u == '\\' || u > 0x7f)
            return 0;
    }
    *value = zero ? 0.0 : double(mantissa) * sign * power_of_ten(exponent);
    return 1;
}
