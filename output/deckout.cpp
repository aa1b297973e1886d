// Deck output cards: save-list collection, the batch listing of a finished run, SPICE2 output
// names rewritten into vector expressions, and the node-voltage table of the analyses.
#include "output/deckout.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/ftnumber.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "input/inpckt.h"
#include "kernel/cktdefs.h"
#include "output/outitf.h"
#include "output/outpage.h"
#include "output/plotcmd.h"
#include "output/printcmd.h"
#include "output/veccmds.h"
#include "output/vecdefs.h"

// Turns the output cards of a SPICE deck into save lists, rewritten vector expressions and a batch
// listing. Before a run, the collectors cut each card into node names and hand the joined list to
// the save hook. After it, ft_cktcoms walks the same cards, makes each matching plot current and
// runs the print, asciiplot or fourier command on it. Words pass through ft_outname_expr first,
// whose result depends on the shared ft_acmode, so that mode has to be set before any rewriting.
// Lists built here are freed here once the hook or command returns.
DeckOutHooks ft_deckout_hooks = {};
char ft_acmode = 0;

// ---- small text helpers ----

static bool starts_nocase(const std::string &text, const char *prefix)
{
    size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    // The casts keep characters above 127 from reaching tolower as negative values, for which its
    // behavior is undefined.
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

static void append_word(WordList *&head, WordList *&tail, const std::string &word)
{
    // The caller keeps both ends, so a word is added without walking the list; head is set by the
    // first word and then left alone.
    WordList *node = cp_wlinsert(tail, dup_string(word.c_str()));
    if (!head)
        head = node;
    tail = node;
}

static WordList *last_of(WordList *list)
{
    while (list && list->next)
        list = list->next;
    return list;
}

static void set_word(WordList *node, const std::string &text)
{
    // The node owns its word, so the old one is released before the copy goes in. The new text is
    // a separate std::string, which lets callers compute it from the word being replaced.
    vtmem_free(&node->word);
    node->word = dup_string(text.c_str());
}

static std::string stripped(const char *word)
{
    std::string s;
    // Clears the CP_QUOTE bit that quoted characters carry, so that the text can be compared with
    // plain strings. A null word gives an empty result.
    for (const char *c = word; c && *c; c++)
        s += char(*c & ~CP_QUOTE);
    return s;
}

const char *ft_spaced_name(const char *name)
{
    static std::string text;
    // For example, "V(5)" becomes "V( 5 )". The buffer is static because the result is returned as
    // a plain pointer.
    text.clear();
    for (const char *c = name ? name : ""; *c; c++) {
        if (*c == ')')
            text += ' ';
        text += *c;
        if (*c == '(')
            text += ' ';
    }
    return text.c_str();
}

std::string ft_split_paren(std::string &text, const char *placeholder)
{
    size_t open = text.find('(');
    size_t close = text.rfind(')');
    // Without a "(" followed somewhere by a ")", text is left unchanged and the result is empty.
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::string();
    std::string inner = text.substr(open + 1, close - open - 1);
    // With "vdb(1,2)" and the placeholder "tmptmp", text becomes "vdb(tmptmp)" and the result is
    // "1)-v(2". Put back inside "v(...)", that reads as the difference v(1)-v(2).
    text = text.substr(0, open + 1) + placeholder + text.substr(close);
    std::string out;
    for (char c : inner) {
        if (c == ',')
            out += ")-v(";
        else
            out += c;
    }
    return out;
}

int ft_replace_text(std::string &text, const char *oldText, const char *newText)
{
    size_t at = text.find(oldText);
    if (at == std::string::npos)
        return 0;
    text.replace(at, std::strlen(oldText), newText);
    return 1;
}

// ---- node lists ----

// Blanks, tabs and commas separate words outside parentheses.
static void split_nodelist(const char *text, void (*take)(const std::string &, void *), void *data)
{
    std::string word;
    int depth = 0;
    // The loop has no end test of its own: the terminator is handled like a separator, so the last
    // word is passed on before the break. "v(1,2) i(vin),3" yields "v(1,2)", "i(vin)" and "3",
    // since the first comma lies inside parentheses.
    for (const char *c = text ? text : "";; c++) {
        bool end = *c == '\0';
        bool separator = !end && depth == 0 && (*c == ' ' || *c == '\t' || *c == ',' || *c == '\r' || *c == '\n');
        if (end || separator) {
            if (!word.empty())
                take(word, data);
            word.clear();
            if (end)
                break;
            continue;
        }
        // The depth never drops below zero, so a stray ")" does not stop later blanks and commas
        // from separating words.
        if (*c == '(')
            depth++;
        else if (*c == ')' && depth > 0)
            depth--;
        word += *c;
    }
}

struct ListBuild {
    WordList *head;
    WordList *tail;
};

static void take_node(const std::string &word, void *data)
{
    auto *b = static_cast<ListBuild *>(data);
    // A word that opens with a parenthesis, such as the plot limits "(0,5)", names no node and is
    // dropped. Reading word[0] needs a word that is not empty, which split_nodelist ensures.
    if (word[0] == '(')
        return;
    size_t open = word.find('(');
    if (open == std::string::npos) {
        append_word(b->head, b->tail, word);
        return;
    }
    size_t close = word.find(')', open);
    size_t comma = word.find(',', open);
    // A pair contributes both of its nodes, so "v(1,2)" adds "1" and "2". If the closing
    // parenthesis is missing, the second name runs to the end of the word.
    if (comma != std::string::npos && (close == std::string::npos || comma < close)) {
        append_word(b->head, b->tail, word.substr(open + 1, comma - open - 1));
        size_t end = close == std::string::npos ? word.size() : close;
        append_word(b->head, b->tail, word.substr(comma + 1, end - comma - 1));
        return;
    }
    size_t end = close == std::string::npos ? word.size() : close;
    std::string name = word.substr(open + 1, end - open - 1);
    // The current through a source is stored under its branch name, so "i(vin)" gives
    // "vin#branch". The test looks at the first letter only, so "idb(vin)" gives the same name,
    // while "vdb(out)" gives plain "out".
    if (word[0] == 'i' || word[0] == 'I')
        name += "#branch";
    append_word(b->head, b->tail, name);
}

WordList *ft_parse_nodelist(const char *text)
{
    ListBuild b = {nullptr, nullptr};
    split_nodelist(text, take_node, &b);
    return b.head;
}

// The text after the card's first `skip` words.
static const char *after_words(const char *text, int skip)
{
    // Returns a pointer into text, not a copy. ".print tran v(1)" with skip 2 leaves " v(1)",
    // whose leading blank the node splitter passes over; a card with too few words leaves the
    // empty end of the text.
    const char *c = text;
    for (int i = 0; i < skip; i++) {
        while (*c == ' ' || *c == '\t')
            c++;
        while (*c && *c != ' ' && *c != '\t')
            c++;
    }
    return c;
}

// Appends `more` to the list of *head whose last node is *tail, and leaves *tail at the new last
// node, so that a deck of many cards is collected without a walk per card.
static void append_list(WordList **head, WordList **tail, WordList *more)
{
    if (!more)
        return;
    if (*head)
        cp_wlappend(*tail, more);
    else
        *head = more;
    // Only the newly added part is walked, and the step ends with *tail at its last node, ready
    // for the next card.
    for (*tail = more; (*tail)->next; *tail = (*tail)->next) {
    }
}

void ft_collect_saves()
{
    if (!ft_curckt)
        return;
    WordList *all = nullptr, *tail = nullptr;
    for (WordList *card = ft_curckt->commands; card; card = card->next) {
        if (!card->word || !starts_nocase(card->word, ".save"))
            continue;
        append_list(&all, &tail, ft_parse_nodelist(after_words(card->word, 1)));
    }
    // The hook runs even when no .save card was found, and then receives null. The list is freed
    // right after the call, so a hook that wants to keep the words has to copy them.
    if (ft_deckout_hooks.save)
        ft_deckout_hooks.save(all);
    if (all)
        cp_wlfree(all);
}

void ft_collect_prints()
{
    if (!ft_curckt)
        return;
    // The names from ViewReadDeckCards come first in the list, and those of the deck's cards are
    // added behind them.
    WordList *all = ViewReadDeckCards(), *tail = all;
    for (WordList *card = ft_curckt->commands; card; card = card->next) {
        const char *text = card->word;
        if (!text)
            continue;
        bool tf = starts_nocase(text, ".tf");
        // what a .save card names is kept as well, for the commands that may follow the run
        bool save = starts_nocase(text, ".save");
        if (!tf && !save && !starts_nocase(text, ".print") && !starts_nocase(text, ".plot") &&
            !starts_nocase(text, ".four"))
            continue;
        // .tf and .save are followed directly by names, so one word is skipped. The other cards
        // have a second leading word, the analysis type or the fourier frequency, which must not
        // be taken for a node.
        WordList *names = ft_parse_nodelist(after_words(text, tf || save ? 1 : 2));
        if (!names) {
            StreamPrintf(ErrorStream, "Warning: no nodes given: %s\n", text);
            continue;
        }
        if (tf && names->next)
            cp_wlfree(names->next);
        append_list(&all, &tail, names);
    }
    // A circuit without cards ends here without calling the hook, even if ViewReadDeckCards
    // supplied names.
    if (!ft_curckt->commands) {
        if (all)
            cp_wlfree(all);
        return;
    }
    // When the cards name nothing, the hook still receives a list of one node, not a null pointer.
    if (!all)
        all = cp_wlsingle("");
    if (ft_deckout_hooks.save)
        ft_deckout_hooks.save(all);
    cp_wlfree(all);
}

// ---- output names ----

std::string ft_outname_single(const std::string &word)
{
    bool ac = ft_acmode == 'a';
    size_t close = word.find(')');
    // A word with an index after the parenthesis, such as "v(1)[3]", is already a vector
    // expression and is returned as written.
    if ((starts_nocase(word, "v(") || starts_nocase(word, "i(")) && close != std::string::npos &&
        close + 1 < word.size() && word[close + 1] == '[')
        return word;
    bool comma = word.find(',') != std::string::npos;
    // The pair is hidden behind a placeholder so that the prefix table below can wrap it as a
    // single argument. "vdb(1,2)" turns into "vdb(tmptmp)", the nested call gives "db(v(tmptmp))",
    // and putting the inner text back gives "db(v(1)-v(2))".
    if (ac && comma) {
        std::string text = word;
        std::string inner = ft_split_paren(text, "tmptmp");
        text = ft_outname_single(text);
        ft_replace_text(text, "tmptmp", inner.c_str());
        return text;
    }
    // Outside AC mode a pair becomes a plain difference, and node 0 drops out of it: "v(1,2)"
    // gives "v(1)-v(2)", "v(1,0)" gives "v(1)" and "v(0,2)" gives "-v(2)". The second node is
    // tested first, so "v(0,0)" gives "v(0)".
    if (starts_nocase(word, "v(") && comma) {
        size_t c = word.find(',');
        size_t end = word.find(')', c);
        std::string first = word.substr(2, c - 2);
        std::string second = word.substr(c + 1, (end == std::string::npos ? word.size() : end) - c - 1);
        if (second == "0")
            return "v(" + first + ")";
        if (first != "0")
            return "v(" + first + ")-v(" + second + ")";
        return "-v(" + second + ")";
    }
    struct Row {
        const char *prefix;
        int acOnly;  // 1 only in AC mode, -1 only outside it, 0 always
        const char *before;
        const char *after;
    };
    // Each prefix includes its parenthesis, so "v(" cannot match "vm(" and the order of the rows
    // does not matter. "i(" has two rows, one per mode: "i(vin)" is "vin#branch" outside AC and
    // "mag(vin#branch)" in it.
    static const Row rows[] = {
        {"v(", 1, "mag(v(", "))"},       {"vm(", 0, "mag(v(", "))"},     {"vp(", 0, "ph(v(", "))"},
        {"vi(", 0, "imag(v(", "))"},     {"vr(", 0, "real(v(", "))"},    {"vdb(", 0, "db(v(", "))"},
        {"i(", -1, "", "#branch"},       {"i(", 1, "mag(", "#branch)"},  {"ip(", 0, "ph(", "#branch)"},
        {"ir(", 0, "real(", "#branch)"}, {"ii(", 0, "imag(", "#branch)"}, {"im(", 0, "mag(", "#branch)"},
        {"idb(", 0, "db(", "#branch)"},
    };
    for (const Row &row : rows) {
        if ((row.acOnly == 1 && !ac) || (row.acOnly == -1 && ac) || !starts_nocase(word, row.prefix))
            continue;
        size_t n = std::strlen(row.prefix);
        size_t end = word.find(')', n);
        std::string arg = word.substr(n, (end == std::string::npos ? word.size() : end) - n);
        return row.before + arg + row.after;
    }
    // Words that match no row come back unchanged, among them operators and, outside AC mode, a
    // plain "v(3)".
    return word;
}

std::string ft_outname_expr(const std::string &word)
{
    // Only an AC word with a comma is cut up; anything else is rewritten as one piece.
    if (ft_acmode != 'a' || word.find(',') == std::string::npos)
        return ft_outname_single(word);
    std::string out, piece;
    for (char c : word) {
        piece += c;
        // A piece ends after a closing parenthesis or an operator, and the pieces are joined with
        // blanks. "v(1,2)/v(3)" is cut into "v(1,2)", "/" and "v(3)" and becomes "mag(v(1)-v(2)) /
        // mag(v(3))".
        if (std::strchr(")/+-*^", c)) {
            if (!out.empty())
                out += ' ';
            out += ft_outname_single(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) {
        if (!out.empty())
            out += ' ';
        out += ft_outname_single(piece);
    }
    return out;
}

WordList *ft_rewrite_outnames(WordList *words)
{
    for (WordList *w = words; w; w = w->next) {
        // The quote bits are stripped for this comparison only. Words before the -v have been
        // rewritten by now, and the early return is what leaves the later ones alone.
        if (w->word && equal_nocase(stripped(w->word).c_str(), "-v")) {
            // The words after it are printed as written.
            WordList *prev = w->previous;
            WordList *next = w->next;
            if (prev)
                prev->next = next;
            if (next)
                next->previous = prev;
            if (w == words)
                words = next;
            // The node's links are cleared before the free so that cp_wlfree sees a list of one
            // and the remaining words survive.
            w->next = w->previous = nullptr;
            cp_wlfree(w);
            return words;
        }
        set_word(w, ft_outname_expr(w->word ? w->word : ""));
    }
    return words;
}

WordList *ft_rewrite_outnames_in(WordList *words, char acmode)
{
    // The mode is not restored afterwards, so later calls to the outname functions work in it
    // until something sets it again.
    ft_acmode = acmode;
    return ft_rewrite_outnames(words);
}

void ft_acmode_from_plot()
{
    // Tests the plot's name, not its type name, and only for a lowercase "a". With no current plot
    // or no name the mode is 0.
    ft_acmode = plot_cur && plot_cur->name && plot_cur->name[0] == 'a' ? 'a' : 0;
}

int ft_plot_args(WordList *words)
{
    WordList *last = last_of(words);
    for (WordList *w = words; w; w = w->next) {
        // Limits are recognized only as the last word; they are left out of the rewriting because
        // the code below parses them. An empty list passes through and returns 1.
        if (w == last && w->word && w->word[0] == '(')
            break;
        set_word(w, ft_outname_expr(w->word ? w->word : ""));
    }
    if (!last || !last->word || last->word[0] != '(')
        return 1;
    std::string text = stripped(last->word);
    char *cursor = &text[1];
    double *lo = numparse(&cursor, 0);
    // The value is copied out before the second numparse call, so it does not matter whether both
    // calls return the same storage.
    double low = lo ? *lo : 0.0;
    double *hi = nullptr;
    if (lo && *cursor == ',') {
        cursor++;
        hi = numparse(&cursor, 0);
    }
    // Both numbers, the comma and the closing parenthesis have to be there. On failure the earlier
    // words have already been rewritten, so the caller should discard the list, as output_card
    // does.
    if (!lo || !hi || *cursor != ')') {
        StreamPrintf(ErrorStream, "Error: bad limits \"%s\"\n", text.c_str());
        return 0;
    }
    double high = *hi;
    std::string lowText = ft_fmtnumber(low);
    std::string highText = ft_fmtnumber(high);
    // The limit word's own node becomes "xlimit" and two nodes follow it, so "(0,5)" ends up as
    // three words: xlimit, the low value and the high value.
    set_word(last, "xlimit");
    WordList *node = cp_wlinsert(last, dup_string(lowText.c_str()));
    cp_wlinsert(node, dup_string(highText.c_str()));
    return 1;
}

// ---- plot selection ----

static void make_current(Plot *p)
{
    // Selecting goes by typeName, so callers check that it is not null before they come here.
    if (p != plot_cur)
        plot_select(p->typeName);
}

int ft_select_plot(const char *typePrefix)
{
    // The first match in list order wins; "tran" matches a plot called "tran1". If nothing
    // matches, the current plot stays as it was.
    for (Plot *p = plot_list; p; p = p->next)
        if (p->typeName && prefix_nocase(typePrefix, p->typeName)) {
            make_current(p);
            return 1;
        }
    return 0;
}

int ft_select_plot_named(const char *typePrefix, const char *plotName)
{
    // The type is matched as a prefix without regard to case, but the plot name has to match
    // exactly.
    for (Plot *p = plot_list; p; p = p->next)
        if (p->typeName && prefix_nocase(typePrefix, p->typeName) && p->name && std::strcmp(p->name, plotName) == 0) {
            make_current(p);
            return 1;
        }
    return 0;
}

// ---- batch output ----

static void print_op_tables()
{
    out_page_text("***** SMALL SIGNAL BIAS SOLUTION - OP \n\n");
    out_page_text("    Node        Voltage\n\n");
    out_page_text("***\n");
    std::vector<DataVector *> vecs = vec_oldest_first(plot_cur);
    // An empty vector prints as 0 instead of being read out of bounds.
    auto first_value = [](DataVector *v) { return v->length > 0 && v->realData ? v->realData[0] : 0.0; };
    for (int pass = 0; pass < 2; pass++) {
        if (pass == 1) {
            out_page_text("***\n\t****\t*******\n");
            out_page_text("    Node        Voltage\n\n");
        }
        for (DataVector *v : vecs) {
            if (v->type != SV_VOLTAGE)
                continue;
            // The first pass takes names that start with a capital "V" and have no colon, the
            // second takes the other voltages. "V(5)" lands in the first table, "x1:out" in the
            // second.
            bool plain = v->name[0] == 'V' && !std::strchr(v->name, ':');
            if (plain != (pass == 0))
                continue;
            if (!isreal(v)) {
                StreamPrintf(ErrorStream, "Internal error: op vector %s not real\n", v->name);
                continue;
            }
            if (pass == 0)
                out_page_printf(" %s\t\t%s \n", ft_spaced_name(v->name), ft_fmtnumber(first_value(v)));
            else
                out_page_printf(" %s\t\t%s\n", v->name, ft_fmtnumber(first_value(v)));
        }
    }
    out_page_text("\n\tSource\t\tCurrent\n");
    out_page_text("\t------\t\t-------\n\n");
    for (DataVector *v : vecs)
        if (v->type == SV_CURRENT)
            out_page_printf("\t%s\t%s\n", v->name, ft_fmtnumber(isreal(v) ? first_value(v) : 0.0));
    out_page_text("\n");
}

static void print_tf_table()
{
    out_page_text("***** SMALL SIGNAL DC TRANSFER FUNCTION  \n\n");
    for (DataVector *v : vec_oldest_first(plot_cur)) {
        // A complex result is reduced to its real part, and an empty vector prints as 0.
        double value = v->length > 0 ? (isreal(v) ? v->realData[0] : v->complexData[0].real) : 0.0;
        out_page_printf("\t%s\t\t%s\n", v->name, ft_fmtnumber(value));
    }
    out_page_text("\n");
}

static void bad_line(const char *text)
{
    StreamPrintf(ErrorStream, "Error: bad line %s\n", text);
}

static void width_card(WordList *words, const char *text)
{
    for (WordList *w = words; w; w = w->next) {
        std::string word = stripped(w->word);
        if (!starts_nocase(word, "out"))
            continue;
        // "out=80", "out = 80" and "out =80" all name the width.
        std::string rest;
        // The words from "out" onward are joined so that blanks around the equals sign vanish:
        // "out", "=" and "80" become "out=80". A card without an "out" word is ignored silently.
        for (WordList *r = w; r; r = r->next)
            rest += stripped(r->word);
        size_t eq = rest.find('=');
        std::string value = eq == std::string::npos ? std::string() : rest.substr(eq + 1);
        char *cursor = value.empty() ? nullptr : &value[0];
        double *number = cursor ? numparse(&cursor, 0) : nullptr;
        if (!number) {
            bad_line(text);
            return;
        }
        // Written as a negated range so that a NaN, which fails both comparisons, is rejected too.
        // The check has to come before the conversion, since casting an out-of-range double to int
        // is undefined.
        if (!(*number >= 1 && *number <= double(INT32_MAX))) {
            StreamPrintf(ErrorStream, "Error: width %g out of range on .width card\n", *number);
            return;
        }
        int width = int(*number);
        cp_vset("width", VAR_NUMBER, &width);
        return;
    }
}

// Runs one print or plot card's words on every plot of the analysis type: the print command
// in columns with the plot's banner, or the asciiplot command.
static void output_card(WordList *words, const char *text, int rawfile, bool plotCard)
{
    if (rawfile) {
        out_page_text(plotCard ? "\n.plot line ignored since rawfile was produced\n"
                               : "\n.print line ignored since rawfile was produced\n");
        return;
    }
    if (!words->next) {
        bad_line(text);
        return;
    }
    std::string type = stripped(words->next->word);
    char acmode = type == "ac" || starts_nocase(type, "dist") ? 'a' : 0;
    // The words are copied because rewriting changes them in place, while the caller still owns
    // and frees the card's own list.
    WordList *rest = words->next->next ? cp_wlcopy(words->next->next) : nullptr;
    if (plotCard) {
        // The plot branch restores ft_acmode after rewriting; the print branch goes through
        // ft_rewrite_outnames_in and leaves the new mode set.
        char saved = ft_acmode;
        ft_acmode = acmode;
        int ok = rest ? ft_plot_args(rest) : 1;
        ft_acmode = saved;
        if (!ok) {
            cp_wlfree(rest);
            return;
        }
    } else {
        rest = ft_rewrite_outnames_in(rest, acmode);
    }
    bool found = false;
    for (Plot *p = plot_list; p; p = p->next) {
        // A plot without vectors is passed over and does not count as found, so a card that
        // matches only such plots still ends in the error below.
        if (!p->typeName || !p->vectors || !prefix_nocase(type.c_str(), p->typeName))
            continue;
        found = true;
        make_current(p);
        if (plotCard) {
            com_asciiplot(rest);
        } else {
            ViewPlotBanner(p->name ? p->name : "");
            // This noise plot has its own table, so the names on the card are not used for it.
            if (p->name && std::strcmp(p->name, "Integrated Noise - V^2 or A^2") == 0) {
                ft_noise_table();
            } else {
                // The argument list is built anew for each plot because it is freed after each
                // print; rest itself has to last for the next matching plot.
                WordList *args = cp_wlsingle("col");
                args = cp_wlappend(args, rest ? cp_wlcopy(rest) : nullptr);
                com_print(args);
                cp_wlfree(args);
            }
        }
        out_page_text("\n\n");
    }
    if (!found) {
        StreamPrintf(ErrorStream, "Error: no %s plot found\n", type.c_str());
        out_page_text("\n\n");
    }
    if (rest)
        cp_wlfree(rest);
}

// A .four card: the fourier command on the transient plot, when there is one.
static void fourier_card(WordList *words)
{
    if (!ft_select_plot("tran"))
        return;
    // Mode 0 is used because transient data is real, so "i(vin)" becomes "vin#branch" without
    // mag().
    WordList *rest = words->next ? ft_rewrite_outnames_in(cp_wlcopy(words->next), 0) : nullptr;
    com_fourier(rest);
    if (rest)
        cp_wlfree(rest);
    out_page_text("\n\n");
}

void ft_cktcoms(int rawfile)
{
    if (!ft_curckt)
        return;
    out_page_init();
    // A plot named exactly "operating point" is preferred; the second call accepts any plot whose
    // type starts with "op".
    if (ft_select_plot_named("op", "operating point") || ft_select_plot("op")) {
        if (rawfile)
            out_page_text("\nop information in rawfile\n");
        else
            print_op_tables();
    }

    WordList *cards = ft_curckt->commands;
    if (cards && cards->word) {
        const char *name = ft_curckt->name ? ft_curckt->name : "";
        if (g_option_t)
            out_page_printf("Circuit: %s\nDate: <-t Command line option suppresses this output>\n", name);
        else
            out_page_printf("Circuit: %s\nDate: %s\n\n", name, ft_datestring());
        out_page_text("\n");
        if (ft_listflag && ft_deckout_hooks.listDeck)
            ft_deckout_hooks.listDeck();
    }

    if (ft_select_plot("tf")) {
        if (rawfile)
            out_page_text("\nop information in rawfile\n");
        else
            print_tf_table();
    }

    for (WordList *card = cards; card; card = card->next) {
        const char *text = card->word ? card->word : "";
        WordList *words = cp_readwords(text);
        // A blank card ends the whole listing, including the options and resource usage that would
        // follow the loop.
        if (!words || !words->word || !words->word[0]) {
            StreamPrintf(ErrorStream, "Internal Error: ft_cktcoms: bad commands\n");
            if (words)
                cp_wlfree(words);
            return;
        }
        std::string keyword = stripped(words->word);
        bool known = true;
        if (equal_nocase(keyword.c_str(), ".width")) {
            width_card(words, text);
        } else if (keyword == ".print" || keyword == ".plot") {
            output_card(words, text, rawfile, keyword == ".plot");
        } else if (starts_nocase(keyword, ".four")) {
            fourier_card(words);
        } else if (keyword == ".save" || keyword == ".view" || keyword == ".tf" || keyword == ".points") {
        } else {
            // An unknown keyword stops the listing after its words are freed. The .save, .view,
            // .tf and .points cards pass without output, the transfer function having been printed
            // before the loop.
            known = false;
        }
        cp_wlfree(words);
        if (!known) {
            StreamPrintf(ErrorStream, "Internal Error: ft_cktcoms: bad commands\n");
            return;
        }
    }

    if (ft_optsflag) {
        StreamPrintf(ErrorStream, "Options:\n\n");
        cp_listvars();
        StreamPrintf(ErrorStream, "\n");
    }
    if (ft_deckout_hooks.rusage) {
        // Null asks the hook for its default report, while "everything" is passed when ft_acctflag
        // is set.
        WordList *words = ft_acctflag ? cp_wlsingle("everything") : nullptr;
        ft_deckout_hooks.rusage(words);
        if (words)
            cp_wlfree(words);
        out_page_text("\n");
    }
}

void ft_print_nodetable(const double *solution, CircuitNode *nodes, const char *title)
{
    if (g_simctrl_run || !nodes || !solution)
        return;
    out_page_printf("***** %s  ******** \n\n", title ? title : "");
    out_page_text("    Node        Voltage\n\n");
    out_page_text("***\n");
    // The first entry of the node list is passed over. The solution is indexed by node number, not
    // by list position, so it must reach the highest number in the list.
    for (CircuitNode *n = nodes->next; n; n = n->next) {
        const char *name = n->name ? static_cast<const char *>(n->name) : "";
        std::string value = ft_fmtnumber(solution[n->number]);
        // Only voltage nodes whose name starts with a digit and has no colon are wrapped, so node
        // 5 prints as "V( 5 )" and "out" or "x1:out" print bare.
        if (n->type == NODE_VOLTAGE && std::isdigit(static_cast<unsigned char>(name[0])) && !std::strchr(name, ':'))
            out_page_printf(" V( %s )\t\t%s \n", name, value.c_str());
        else
            out_page_printf(" %s \t\t%s \n", name, value.c_str());
    }
    out_page_text("\n***\n");
}
