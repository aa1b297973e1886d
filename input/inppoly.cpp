// POLY source rewriting: polynomial E, F, G and H cards become arbitrary-source cards whose
// expression is the polynomial written out; linear cards stay as they are.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "input/inpdefs.h"
#include "input/inpsubckt.h"
#include "kernel/devdefs.h"

namespace {

// read_dimension cuts larger dimensions to this, which bounds the control list and the exponent
// vector built from it.
constexpr int MAX_DIMENSION = 20;
constexpr int MAX_COEFFICIENTS = 256;

// Copies the token and frees the reader's own at once. An empty result means that the text is used
// up, and the loops in parse_card end on it.
std::string next_token(char **cursor)
{
    char *token = nullptr;
    inp_get_token(cursor, &token, 1);
    std::string text = token ? token : "";
    vtmem_free(&token);
    return text;
}

// Text without a leading number, zero and negative values give 1, and large values are cut: "2"
// gives 2, "x" gives 1, "25" gives 20.
int read_dimension(const std::string &text)
{
    char *end = nullptr;
    long value = strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || value <= 0)
        return 1;
    return value >= MAX_DIMENSION ? MAX_DIMENSION : (int)value;
}

// Blanks "poly(1)" from its first letter through the ')' that closes it, in the card itself.
void blank_poly(char *from, char *to)
{
    while (from < to && (*from == ' ' || *from == '\t'))
        from++;
    for (char *p = from; p < to; p++)
        *p = ' ';
    // The token reader may have stopped short of the ')', so one that follows after blanks is
    // removed too.
    char *p = to;
    while (*p == ' ' || *p == '\t')
        p++;
    if (*p == ')')
        *p = ' ';
}

// The pointers lead into the strings' own buffers, so the list must be complete before this call
// and stay unchanged while they are in use.
char **c_strings(std::vector<std::string> &list, std::vector<char *> &pointers)
{
    pointers.clear();
    for (std::string &s : list)
        pointers.push_back(s.data());
    return pointers.data();
}

// Takes over the text. Null, which parse_card returns for linear cards and for errors alike,
// leaves the card as it is. The source lines go with the old text because they still spell it.
void replace_text(DeckCard *card, char *text)
{
    if (!text)
        return;
    inp_set_card_text(card, text);
    inp_free_cards(&card->sourceLines);
}

// The shared reading of both card forms; voltage controls are node pairs, current controls
// source names.
char *parse_card(char *text, const char *output, bool voltageControls)
{
    char *cursor = text;
    std::string name = next_token(&cursor);
    std::string node1 = next_token(&cursor);
    std::string node2 = next_token(&cursor);

    // Stays 1 unless "poly" raises it, so a plain card reads one node pair or one source name and
    // takes the rest as coefficients.
    int dimension = 1;
    std::vector<std::string> controls;
    while ((int)controls.size() < dimension) {
        char *before = cursor;
        std::string a = next_token(&cursor);
        if (a.empty())
            break;
        if (a == "poly") {
            std::string b = next_token(&cursor);
            dimension = read_dimension(b);
            controls.clear();
            // A poly(1) card with a single coefficient is linear and keeps its text, so the words
            // are blanked in place to leave a plain linear card.
            if (dimension == 1)
                blank_poly(before, cursor);
            continue;
        }
        if (!voltageControls) {
            controls.push_back("i(" + a + ")");
            continue;
        }
        // Ground is folded away: the pair 3 0 becomes v(3), 0 3 becomes (-v(3)) and 3 4 becomes
        // v(3,4). The parentheses keep the minus inside when the control is raised to a power.
        std::string b = next_token(&cursor);
        if (b == "0")
            controls.push_back("v(" + a + ")");
        else if (a == "0")
            controls.push_back("(-v(" + b + "))");
        else
            controls.push_back("v(" + a + "," + b + ")");
    }

    std::vector<std::string> coefficients;
    while ((int)coefficients.size() < MAX_COEFFICIENTS) {
        std::string c = next_token(&cursor);
        if (c.empty())
            break;
        coefficients.push_back(c);
    }

    if (coefficients.empty()) {
        if (voltageControls) {
            StreamPrintf(stderr, "Error, %s has no coefficients", text);
            return nullptr;
        }
        if (dimension == 1) {
            StreamPrintf(stderr, "Error, Bad syntax in \"%s\"\n", text);
            return nullptr;
        }
    }
    if (dimension == 1 && coefficients.size() == 1)
        return nullptr;  // a linear source
    // inp_poly_make_bsource indexes the controls by dimension, so the list must be that long.
    while ((int)controls.size() < dimension)
        controls.push_back("0");  // too few controls: the later parse reports the card
    std::vector<char *> controlPointers;
    std::vector<char *> coefficientPointers;
    char *made = inp_poly_make_bsource(name.c_str(), node1.c_str(), node2.c_str(), output, dimension,
                                       c_strings(controls, controlPointers),
                                       c_strings(coefficients, coefficientPointers), (int)coefficients.size());
    if (!made)
        StreamPrintf(stderr, voltageControls ? "Error, Syntax error in \"%s\"\n" : "Error, Bad syntax in \"%s\"\n",
                     text);
    return made;
}

// A POLY dimension that is no count of 1 or more, or a "poly(" left open, refuses the card
// rather than being read as a dimension of 1.
char *poly_fault(char *text)
{
    char *cursor = text;
    std::string name = next_token(&cursor);
    next_token(&cursor);
    next_token(&cursor);
    // The match is for lower case only, which holds because inp_poly_convert folds the card first.
    if (next_token(&cursor) != "poly")
        return nullptr;
    // Read character by character from here, because the parentheses themselves have to be seen.
    const char *p = cursor;
    bool open = *p == '(';
    if (open)
        p++;
    while (*p == ' ' || *p == '\t')
        p++;
    const char *start = p;
    while (*p && !strchr(" \t(),=", *p))
        p++;
    std::string dimension(start, p);
    while (*p == ' ' || *p == '\t')
        p++;
    char *end = nullptr;
    long value = strtol(dimension.c_str(), &end, 10);
    std::string message;
    // "0", "2x" and an empty dimension are refused, while "25" passes and is cut to 20 later.
    // "poly(2 3 0" fails the next test, because '3' stands where ')' is due; "poly 2" opens
    // nothing and passes.
    if (dimension.empty() || *end || value < 1)
        message = "Error: POLY dimension \"" + dimension + "\" is not a count on " + name + " card\n";
    else if (open && *p != ')')
        message = "Error: POLY( not closed on " + name + " card\n";
    return message.empty() ? nullptr : dup_string(message.c_str());
}

// Rewrites a polynomial card with the given parser, or refuses it.
void rewrite(DeckCard *card, char *(*parse)(char *, const char *), const char *output)
{
    // Checked before parsing, which may blank parts of the card's text.
    if (char *fault = poly_fault(card->text)) {
        inp_refuse_card(card, fault);
        return;
    }
    replace_text(card, parse(card->text, output));
}

}  // namespace

// Steps the exponents to the next term, by rising total degree, starting from all zeros. For two
// controls the order is 00, 10, 01, 20, 11, 02, 30. This order decides which product each
// coefficient belongs to.
void inp_poly_next_term(int *e, int dimension)
{
    if (dimension == 1) {
        e[0]++;
        return;
    }
    int last = -1;
    for (int k = 0; k < dimension; k++)
        if (e[k] != 0)
            last = k;
    if (last < 0) {
        e[0] = 1;
        return;
    }
    // The last control in use is not the final one, so one power moves a place to the right: 200
    // becomes 110.
    if (last != dimension - 1) {
        e[last]--;
        e[last + 1]++;
        return;
    }
    bool othersZero = true;
    for (int k = 0; k < dimension - 1; k++)
        othersZero = othersZero && e[k] == 0;
    // All powers sit on the final control, so this degree is finished and the next starts on the
    // first: 002 becomes 300.
    if (othersZero) {
        e[0] = e[dimension - 1] + 1;
        e[dimension - 1] = 0;
        return;
    }
    // Gathers the trailing powers plus one taken from the nearest nonzero place to the left, and
    // puts them just after that place: 101 becomes 020. The total degree stays the same.
    int position = dimension - 1;
    int sum = 1;
    while (position > 0 && e[position - 1] == 0) {
        sum += e[position];
        e[position] = 0;
        position--;
    }
    e[position] += sum;
    e[position - 1]--;
}

// Returns a newly allocated card. For e1 3 0 with the control v(1) and coefficients 0 2 3 it is
// "b_e1 3 0 v = 2 * v(1) + 3 * (v(1) ^ 2)".
char *inp_poly_make_bsource(const char *name, const char *node1, const char *node2, const char *output,
                            int dimension, char **controls, char **coefficients, int coefficientCount)
{
    std::string text = std::string("b_") + name + " " + node1 + " " + node2 + " " + output;
    std::vector<int> exponents((size_t)dimension, 0);
    bool firstTerm = true;
    // Holds a control cut to 1000 characters plus the operators and the power around it.
    char factor[1100];
    for (int c = 0; c < coefficientCount; c++) {
        const char *coefficient = coefficients[c];
        if (strcmp(coefficient, "0") != 0) {
            if (!firstTerm)
                text += "+";
            firstTerm = false;
            // A coefficient of 1 is left out, so the first factor then goes without a leading '*'.
            // A constant term has no factor and needs the 1 written after all.
            bool written = strcmp(coefficient, "1") != 0;
            if (written)
                text += std::string(" ") + coefficient + " ";
            bool anyFactor = false;
            for (int k = 0; k < dimension; k++) {
                int power = exponents[(size_t)k];
                if (power == 0)
                    continue;
                const char *x = controls[k];
                if (!written && !anyFactor) {
                    if (power == 1)
                        snprintf(factor, sizeof factor, " %.1000s ", x);
                    else
                        snprintf(factor, sizeof factor, "( %.1000s ^ %d)", x, power);
                } else if (power == 1) {
                    snprintf(factor, sizeof factor, "* %.1000s ", x);
                } else {
                    snprintf(factor, sizeof factor, "* (%.1000s ^ %d)", x, power);
                }
                text += factor;
                anyFactor = true;
            }
            if (!written && !anyFactor)
                text += " 1 ";
        }
        // Runs for zero coefficients too; otherwise later ones would slide onto the wrong
        // products.
        inp_poly_next_term(exponents.data(), dimension);
    }
    return dup_string(text.c_str());
}

// The text must be writable, as a poly(1) in it is blanked in place.
char *inp_poly_parse_v(char *text, const char *output) { return parse_card(text, output, true); }
char *inp_poly_parse_i(char *text, const char *output) { return parse_card(text, output, false); }

// E and H cards set a voltage, F and G a current; E and G are controlled by node voltages, F and H
// by source currents.
void inp_poly_e(DeckCard *card) { rewrite(card, inp_poly_parse_v, "v ="); }
void inp_poly_g(DeckCard *card) { rewrite(card, inp_poly_parse_v, "i ="); }
void inp_poly_f(DeckCard *card) { rewrite(card, inp_poly_parse_i, "i ="); }

void inp_poly_h(DeckCard *card)
{
    // Tested before any rewriting, so a refused card keeps its text.
    if (ckt_type_index("CCVS") < 0) {
        inp_card_error(card, dup_string("Device type CCVS not supported by this binary\n"));
        return;
    }
    rewrite(card, inp_poly_parse_i, "v =");
}

// Lines between .control and .endc are skipped because they are commands: "echo" would otherwise
// be taken for an E card. inp_source_deck calls this before subcircuit expansion, with the cards
// after the title.
void inp_poly_convert(DeckCard *cards)
{
    bool inControl = false;
    for (DeckCard *card = cards; card; card = card->next) {
        if (prefix_nocase(".control", card->text)) {
            inControl = true;
            continue;
        }
        if (inControl) {
            if (prefix_nocase(".endc", card->text))
                inControl = false;
            continue;
        }
        const char *p = card->text;
        while (*p == ' ' || *p == '\t')
            p++;
        // Folding comes first because the parsers compare with lower-case "poly"; linear E, F, G
        // and H cards are folded as well.
        switch (toupper((unsigned char)*p)) {
        case 'E': inp_fold_case(card->text); inp_poly_e(card); break;
        case 'F': inp_fold_case(card->text); inp_poly_f(card); break;
        case 'G': inp_fold_case(card->text); inp_poly_g(card); break;
        case 'H': inp_fold_case(card->text); inp_poly_h(card); break;
        default: break;
        }
    }
}
