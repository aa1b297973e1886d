// Subcircuit expansion: definitions are collected level by level, and every call is replaced by
// a copy of the body with instance-qualified names, actual nodes and renamed local models.
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "input/inpdefs.h"
#include "input/inpsubckt.h"

namespace {

using Words = std::vector<std::string>;

// The card words of one expansion, read at its start.
struct CardWords {
    // start, end and model are matched as case-sensitive prefixes, while invoke is matched without
    // regard to case, so "x" also claims a card that starts with "X".
    std::string start = ".subckt";
    std::string end = ".ends";
    std::string invoke = "x";
    std::string model = ".model";
    // When set, a q card takes the fixed count of 4 nodes from its letter instead of being probed
    // for a model name.
    bool noBjtHack = false;
};
// Shared by the whole expansion. inp_subckt_expand refills it, and inp_subckt_pass works with
// whatever it holds at that moment.
CardWords words;

// Working state of the level being expanded; each level saves and restores it.
struct LevelState {
    // Owned list with the newest definition at the head. free_defs releases it when the level
    // finishes.
    SubcktDef *defs = nullptr;
    std::vector<std::string> models;       // model names known at the level
    std::vector<std::string> formerNames;  // models renamed in the body being copied
};
// The lookups (find_def, inp_card_node_count, former_name) read this one variable, so they see a
// single level at a time. expand_level must put the outer state back on each way out.
LevelState level;

// One pass opens one layer of calls, because a fresh copy is not rescanned in the pass that made
// it. A chain of 22 calls therefore fits, and a 23rd is reported by expand_level.
constexpr int MAX_PASSES = 22;
// Definitions nest by recursion of the level expansion; this depth stays well inside the 1 MB
// stack of the 32-bit Windows programs.
constexpr int MAX_NESTING = 100;

// Splits at blanks and tabs only; commas, parentheses and '=' stay inside their words. Blank text
// gives an empty list, so callers check the size before indexing.
Words split(const char *text)
{
    Words out;
    const char *p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (!*p)
            break;
        const char *start = p;
        while (*p && *p != ' ' && *p != '\t')
            p++;
        out.emplace_back(start, p);
    }
    return out;
}

bool begins(const char *text, const std::string &word)
{
    return strncmp(text, word.c_str(), word.size()) == 0;
}

// A text shorter than the word fails at its terminating null, so nothing past its end is read.
bool begins_nocase(const char *text, const std::string &word)
{
    for (size_t k = 0; k < word.size(); k++)
        if (tolower((unsigned char)text[k]) != tolower((unsigned char)word[k]))
            return false;
    return true;
}

bool is_call(const DeckCard *card) { return begins_nocase(card->text, words.invoke); }

// The string is duplicated before the card takes it, so callers may build it from pieces of the
// card's present text.
void set_text(DeckCard *card, const std::string &text)
{
    inp_set_card_text(card, dup_string(text.c_str()));
}

std::string read_word_variable(const char *name, const char *fallback)
{
    char buffer[512];
    if (cp_getvar(name, VAR_STRING, buffer, sizeof buffer))
        return buffer;
    return fallback;
}

// Matches the full name, case included, among the current level's definitions only. Null may just
// mean that the definition belongs to an outer level, which looks the call up again once the body
// has been copied there.
SubcktDef *find_def(const std::string &name)
{
    for (SubcktDef *def = level.defs; def; def = def->next)
        if (name == def->name)
            return def;
    return nullptr;
}

// The cards and strings of a definition are released with it, so what expand_call puts in the
// chain must be a copy of the body, not the body itself.
void free_defs(SubcktDef *def)
{
    while (def) {
        SubcktDef *next = def->next;
        vtmem_free(&def->name);
        vtmem_free(&def->formals);
        inp_free_cards(&def->body);
        vtmem_free(&def);
        def = next;
    }
}

// Blanks one pair of parentheses: on a definition card the first '(' and the ')' after it; on
// any other card a '(' right after the first word and its white space.
void drop_parentheses(DeckCard *card)
{
    char *text = card->text;
    char *open = nullptr;
    if (begins(text, words.start)) {
        open = strchr(text, '(');
    } else {
        char *p = text;
        while (*p && *p != ' ' && *p != '\t')
            p++;
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p == '(' && p != text)
            open = p;
    }
    if (!open)
        return;
    *open = ' ';
    if (char *close = strchr(open, ')'))
        *close = ' ';
}

// ---- one call ----

struct Pair {
    std::string formal;
    std::string actual;
};
// Replaced by each successful inp_subckt_bind_formals. Pointers returned by inp_subckt_map_node
// lead into it and go stale at the next binding.
std::vector<Pair> pairs;  // the binding of the call being translated

// Ground is tested before the binding, so node "0" stays global even if a formal has that name.
// With a repeated formal the first pair wins. Null means that the node is internal to the
// subcircuit.
const std::string *inp_subckt_map_node(const std::string &name)
{
    static const std::string ground = "0";
    if (name == "0")
        return &ground;
    for (const Pair &pair : pairs)
        if (pair.formal == name)
            return &pair.actual;
    return nullptr;
}

// The instance goes last, so nested calls grow to the right: r1 in the body of x2, itself called
// from x1, becomes r1:x2:x1.
std::string local_name(const std::string &name, const std::string &instance) { return name + ":" + instance; }

std::string node_word(const std::string &node, const std::string &instance)
{
    const std::string *actual = inp_subckt_map_node(node);
    return actual ? *actual : local_name(node, instance);
}

// Copies the rest of a card, qualifying the names read inside v(...) and i(...).
std::string inp_subckt_finish_line(const char *rest, const std::string &instance)
{
    std::string out;
    const char *p = rest;
    // Stops at a blank, comma or ')' and leaves that character unread, so the outer loop still
    // copies the closing parenthesis.
    auto read_name = [&p]() {
        while (*p == ' ' || *p == '\t')
            p++;
        const char *start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != ',' && *p != ')')
            p++;
        return std::string(start, p);
    };
    while (*p) {
        char c = *p;
        // A letter before the v or i means the tail of a longer word, so the "v(" in "div(" is not
        // taken for a voltage reference.
        bool letterBefore = p > rest && isalpha((unsigned char)p[-1]);
        char lower = (char)tolower((unsigned char)c);
        if ((lower == 'v' || lower == 'i') && !letterBefore) {
            const char *q = p + 1;
            while (*q == ' ' || *q == '\t')
                q++;
            if (*q == '(') {
                out += c;
                out += '(';
                p = q + 1;
                std::string name = read_name();
                if (lower == 'i') {
                    // A leading ':' exempts the name from qualification. Currents name a device,
                    // so the node binding is not consulted for them.
                    out += name[0] == ':' ? name : local_name(name, instance);
                    continue;
                }
                out += name[0] == ':' ? name : node_word(name, instance);
                while (*p == ' ' || *p == '\t' || *p == ',')
                    p++;
                // Two-node form: with in bound to 5 and instance x1, "v(in,out)" becomes
                // "v(5,out:x1)". The second name goes through the binding on its own.
                if (*p && *p != ')') {
                    std::string second = read_name();
                    out += ',';
                    out += node_word(second, instance);
                }
                continue;
            }
        }
        out += c;
        p++;
    }
    return out;
}

// Position just past the first n words of a text.
const char *skip_words(const char *text, size_t n)
{
    const char *p = text;
    for (size_t k = 0; k < n; k++) {
        while (*p == ' ' || *p == '\t')
            p++;
        while (*p && *p != ' ' && *p != '\t')
            p++;
    }
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

// Code-model words: '[', ']' and '~' stand alone, everything else runs to a blank or bracket.
Words code_model_words(const char *text)
{
    // "a1 [~x y] out and1" gives a1, [, ~, x, y, ], out, and1. The marks thus pass through
    // unqualified while the nodes between them can be mapped.
    Words out;
    const char *p = text;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == ',')
            p++;
        if (!*p)
            break;
        if (*p == '[' || *p == ']' || *p == '~') {
            out.emplace_back(1, *p++);
            continue;
        }
        const char *start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != ',' && *p != '[' && *p != ']')
            p++;
        out.emplace_back(start, p);
    }
    return out;
}

// Rewrites one copied card; false when the card is short of nodes or device names, which ends
// the translation of the copy.
bool inp_subckt_translate_card(DeckCard *card, const std::string &instance)
{
    const char *text = card->text;
    while (*text == ' ' || *text == '\t')
        text++;
    char first = *text;
    // Comments and dot cards stay as they are. A .model card already received its instance name in
    // inp_subckt_rename_models.
    if (!first || first == '*' || first == '.')
        return true;
    std::string out;
    if (first == 'a' || first == 'A') {
        Words w = code_model_words(text);
        out = local_name(w[0], instance) + " ";
        // The loop stops before the last word, the model name. It is appended unchanged below,
        // since inp_subckt_rename_refs has already renamed it if the model is local.
        for (size_t k = 1; k + 1 < w.size(); k++) {
            if (w[k][0] == '%') {
                out += w[k] + " ";
                if (k + 2 < w.size())
                    out += w[++k] + " ";
            } else if (w[k] == "[" || w[k] == "]" || w[k] == "~") {
                out += w[k] + " ";
            } else {
                out += node_word(w[k], instance) + " ";
            }
        }
        if (w.size() > 1)
            out += w.back() + " ";
        set_text(card, out);
        return true;
    }
    Words w = split(text);
    if (w.empty()) {
        StreamPrintf(ErrorStream, "Error: Syntax error in line %d\n", card->lineNumber);
        out = ":" + instance + " ";
    } else {
        out = local_name(w[0], instance) + " ";
    }
    // Words are taken by position: the card name, then nodes mapped through the binding, then
    // device names that get the instance suffix. For an x card the count comes from the called
    // definition.
    size_t nodes = (size_t)inp_card_node_count(text);
    size_t refs = (size_t)inp_card_dev_refs(text);
    for (size_t k = 1; k <= nodes; k++) {
        if (k >= w.size()) {
            StreamPrintf(ErrorStream, "Error: too few nodes: %s\n", card->text);
            return false;
        }
        out += node_word(w[k], instance) + " ";
    }
    for (size_t k = nodes + 1; k <= nodes + refs; k++) {
        if (k >= w.size()) {
            StreamPrintf(ErrorStream, "Error: too few devs: %s\n", card->text);
            return false;
        }
        out += local_name(w[k], instance) + " ";
    }
    // The tail keeps its words except inside v(...) and i(...). A nested call thus keeps its
    // subcircuit name as the last word, where the next pass looks it up. The text is replaced last
    // because the tail is read from it.
    out += inp_subckt_finish_line(skip_words(text, 1 + nodes + refs), instance);
    set_text(card, out);
    return true;
}

// Gives the copy's .model cards instance names; 1 when there were any.
int inp_subckt_rename_models(DeckCard *copy, const std::string &instance)
{
    int renamed = 0;
    // Former names belong to one copy. Names left from the previous call would make
    // inp_subckt_rename_refs point cards at models this copy does not have.
    level.formerNames.clear();
    for (DeckCard *card = copy; card; card = card->next) {
        if (!begins(card->text, ".model"))
            continue;
        Words w = split(card->text);
        if (w.size() < 2)
            continue;
        std::string fresh = local_name(w[1], instance);
        set_text(card, w[0] + " " + fresh + " " + skip_words(card->text, 2));
        level.formerNames.push_back(w[1]);
        // The new name joins the level's models so that inp_card_node_count recognises it on a q
        // card when the copy is translated.
        level.models.push_back(fresh);
        renamed = 1;
    }
    return renamed;
}

bool former_name(const std::string &word)
{
    for (const std::string &name : level.formerNames)
        if (name == word)
            return true;
    return false;
}

// Points the copy's device cards at the renamed models.
void inp_subckt_rename_refs(DeckCard *copy, const std::string &instance)
{
    for (DeckCard *card = copy; card; card = card->next) {
        Words w = split(card->text);
        if (w.empty())
            continue;
        // pass counts the leading words, the card name and its nodes, that are never model names;
        // compare is how many words after them may be one. For "r1 a b 10k rmod", pass 3 and
        // compare 2 test "10k" and "rmod".
        size_t pass = 0;
        size_t compare = 0;
        switch (tolower((unsigned char)w[0][0])) {
        case 'c': case 'r': pass = 3; compare = 2; break;
        case 'd': pass = 3; compare = 1; break;
        case 'j': case 'u': case 'w': case 'z': pass = 4; compare = 1; break;
        case 'm': case 'o': case 's': pass = 5; compare = 1; break;
        // The model follows three or four nodes. "q1 c b e s mod" has six words, so words 4 and 5
        // are both tested; with five words only word 4 can be the model.
        case 'q': pass = 4; compare = w.size() > 5 ? 2 : 1; break;
        case 'a':
            if (w.size() > 1 && former_name(w.back())) {
                std::string text = card->text;
                // Searched from the end because the same characters may also occur earlier in the
                // card, for instance within a node name.
                size_t at = text.rfind(w.back());
                set_text(card, text.substr(0, at) + local_name(w.back(), instance) + " ");
            }
            continue;
        default: continue;
        }
        if (w.size() <= pass)
            continue;
        std::string out;
        for (size_t k = 0; k < pass; k++)
            out += w[k] + " ";
        size_t last = std::min(w.size(), pass + compare);
        bool changed = false;
        for (size_t k = pass; k < last; k++) {
            if (former_name(w[k])) {
                out += local_name(w[k], instance) + " ";
                changed = true;
            } else {
                out += w[k] + " ";
            }
        }
        if (!changed)
            continue;
        out += skip_words(card->text, last);
        set_text(card, out);
    }
}

// Turns a call whose node count does not match into a commented card carrying the error, so
// that it is listed with the deck's card errors and the circuit is not run.
void refuse_call(DeckCard *call, int result, const std::string &subckt, const std::string &instance)
{
    char message[1024];
    // The two %.400s limits keep the message within the buffer however long the names are.
    snprintf(message, sizeof message, "Error, Too %s actual parameters in subcircuit \"%.400s\" (%.400s)",
             result < 0 ? "few" : "many", subckt.c_str(), instance.c_str());
    inp_refuse_card(call, dup_string(message));
}

// Replaces the call card by the translated copy; returns the last card of what replaced it.
DeckCard *expand_call(DeckCard *previous, DeckCard *call, SubcktDef *def, const Words &w)
{
    const std::string &instance = w[0];
    // The last word of the call, the subcircuit name, goes along with the nodes;
    // inp_subckt_bind_formals leaves it out of its count.
    std::string actuals;
    for (size_t k = 1; k < w.size(); k++)
        actuals += w[k] + " ";
    // Binding comes first because the translation reads pairs. On a mismatch nothing has been
    // copied yet, and the refused card is returned so that the scan goes on behind it.
    int bound = inp_subckt_bind_formals(def->formals, actuals.c_str(), def->name);
    if (bound != 0) {
        refuse_call(call, bound, def->name, instance);
        return call;
    }
    DeckCard *copy = inp_copy_cards(def->body);
    // Models are renamed before translation. In "q1 c b e qmod" the reference must already read
    // qmod:x1 to be found among the level's models and give three nodes; otherwise the count is
    // four and the model name is treated as a node.
    if (inp_subckt_rename_models(copy, instance))
        inp_subckt_rename_refs(copy, instance);
    for (DeckCard *card = copy; card; card = card->next)
        if (!inp_subckt_translate_card(card, instance))
            break;
    DeckCard *after = call->next;
    // Detached first, so that freeing the call does not take the rest of the deck with it. The
    // instance name lives in the caller's word list and outlasts the card.
    call->next = nullptr;
    inp_free_cards(&call);
    // An empty body makes the call vanish. The previous card is returned so that the scan resumes
    // at the card after it.
    if (!copy) {
        previous->next = after;
        return previous;
    }
    previous->next = copy;
    DeckCard *last = copy;
    while (last->next)
        last = last->next;
    last->next = after;
    return last;
}

// ---- one level ----

// Whether a definition of the level calls itself, directly or through others: a walk of the
// call graph with its own stack, so that a chain of thousands of definitions costs its length
// and no recursion as deep.
bool recursive_definitions()
{
    std::unordered_map<std::string, int> index;
    std::vector<SubcktDef *> defs;
    for (SubcktDef *def = level.defs; def; def = def->next)
        if (index.emplace(def->name, (int)defs.size()).second)
            defs.push_back(def);
    // calls[k] holds the indices of the definitions that body k calls. A call of a name from
    // outside this level gets no entry, since it cannot close a cycle here.
    std::vector<std::vector<int>> calls(defs.size());
    for (size_t k = 0; k < defs.size(); k++) {
        for (const DeckCard *card = defs[k]->body; card; card = card->next) {
            if (!is_call(card))
                continue;
            Words w = split(card->text);
            auto found = w.empty() ? index.end() : index.find(w.back());
            if (found != index.end())
                calls[k].push_back(found->second);
        }
    }
    enum { UNSEEN, ON_PATH, DONE };
    std::vector<char> state(defs.size(), UNSEEN);
    std::vector<std::pair<int, size_t>> path;  // a definition and the next of its calls to follow
    for (size_t root = 0; root < defs.size(); root++) {
        if (state[root] != UNSEEN)
            continue;
        state[root] = ON_PATH;
        path.push_back({(int)root, 0});
        while (!path.empty()) {
            // Both names refer into path, and push_back may move its elements. The counter is
            // therefore advanced before the push, and neither name is used after it.
            auto &[def, next] = path.back();
            if (next == calls[def].size()) {
                state[def] = DONE;
                path.pop_back();
                continue;
            }
            int callee = calls[def][next++];
            // A callee still on the path closes a cycle, which includes a definition that calls
            // itself. A finished one is skipped, so shared callees are walked once.
            if (state[callee] == ON_PATH)
                return true;
            if (state[callee] == UNSEEN) {
                state[callee] = ON_PATH;
                path.push_back({callee, 0});
            }
        }
    }
    return false;
}

// Collects the level's definitions out of the chain; false after a structural error. A
// definition met at the deepest level allowed is refused with its line.
bool collect_definitions(DeckCard **chain, int depth)
{
    // The stack card stands before the chain, so removing a definition at the very front needs no
    // special case. The new head is written back after errors too, which leaves the caller a valid
    // chain.
    DeckCard head{};
    head.next = *chain;
    DeckCard *previous = &head;
    bool sound = true;
    while (DeckCard *card = previous->next) {
        if (begins(card->text, words.end)) {
            StreamPrintf(ErrorStream, "Error: misplaced %s card: %s\n", words.end.c_str(), card->text);
            sound = false;
            break;
        }
        if (!begins(card->text, words.start)) {
            previous = card;
            continue;
        }
        // The deck's own definitions are met at depth 0, so 100 nested definitions are accepted
        // and the 101st is refused.
        if (depth >= MAX_NESTING) {
            StreamPrintf(ErrorStream, "Error on line %d : %s\n%s definitions nested more than %d deep\n",
                         card->lineNumber, card->text, words.start.c_str(), MAX_NESTING);
            sound = false;
            break;
        }
        DeckCard *end = nullptr;
        DeckCard *beforeEnd = card;
        // Counts inner definitions still open, so that the end card found is the one closing this
        // definition. The inner ones stay in the body for the recursive expand_level.
        int nesting = 0;
        for (DeckCard *c = card->next; c; beforeEnd = c, c = c->next) {
            if (begins(c->text, words.start)) {
                nesting++;
            } else if (begins(c->text, words.end)) {
                if (nesting == 0) {
                    end = c;
                    break;
                }
                nesting--;
            }
        }
        if (!end) {
            StreamPrintf(ErrorStream, "Error: no %s card.\n", words.end.c_str());
            sound = false;
            break;
        }
        Words w = split(card->text);
        if (find_def(w.size() > 1 ? w[1] : "")) {
            // the first definition of the name stays; this one goes, and the deck is refused
            if (card->next != end) {
                beforeEnd->next = nullptr;
                inp_free_cards(&card->next);
            }
            // The duplicate's first card stays in the chain to carry the error; its body and end
            // card are cut out and freed.
            card->next = end->next;
            end->next = nullptr;
            inp_free_cards(&end);
            inp_refuse_card(card, inp_error_text(E_EXISTS));
            previous = card;
            continue;
        }
        SubcktDef *def = (SubcktDef *)vtmem_calloc(1, sizeof(SubcktDef));
        def->name = dup_string(w.size() > 1 ? w[1].c_str() : "");
        def->formals = dup_string(skip_words(card->text, 2));
        def->formalCount = (int)split(def->formals).size();
        // With the end card directly after the start card, body keeps the null from vtmem_calloc,
        // and expand_call handles that as an empty subcircuit.
        if (card->next != end) {
            def->body = card->next;
            beforeEnd->next = nullptr;
        }
        // previous does not move, so the loop next examines the card that followed the definition.
        // Both boundary cards are unlinked before freeing because the body and the rest of the
        // deck hung on them.
        previous->next = end->next;
        card->next = nullptr;
        end->next = nullptr;
        inp_free_cards(&card);
        inp_free_cards(&end);
        def->next = level.defs;
        level.defs = def;
    }
    *chain = head.next;
    return sound;
}

// Depth counts the definitions the chain lies in (0 for the deck's own cards).
bool expand_level(DeckCard **chain, int depth)
{
    // Moving the state out leaves the outer definitions alive on the heap, so a caller looping
    // over its own level.defs can continue after this call returns.
    LevelState saved = std::move(level);
    level = LevelState{};
    SimTimeSlice();
    auto finish = [&saved](bool result) {
        free_defs(level.defs);
        level = std::move(saved);
        return result;
    };

    if (!collect_definitions(chain, depth))
        return finish(false);
    if (!level.defs)
        return finish(true);
    // Bodies are expanded before any of them is copied, so definitions nested in a body are
    // already gone from it when a call at this level uses it.
    for (SubcktDef *def = level.defs; def; def = def->next)
        if (!expand_level(&def->body, depth + 1))
            return finish(false);
    // Must precede the passes: a body that calls itself twice would double the calls each pass,
    // about four million after 22.
    if (recursive_definitions()) {
        StreamPrintf(ErrorStream, "Error: infinite subckt recursion\n");
        return finish(false);
    }
    // Definitions have left the chain by now, so this lists the models of the level itself,
    // without those inside subcircuit bodies.
    for (DeckCard *card = *chain; card; card = card->next) {
        if (!begins(card->text, words.model))
            continue;
        Words w = split(card->text);
        if (w.size() > 1)
            level.models.push_back(w[1]);
    }

    DeckCard head{};
    head.next = *chain;
    bool metCall = true;
    for (int pass = 0; pass < MAX_PASSES && metCall; pass++) {
        metCall = false;
        for (DeckCard *previous = &head; previous->next;) {
            DeckCard *card = previous->next;
            if (!is_call(card)) {
                previous = card;
                continue;
            }
            metCall = true;
            Words w = split(card->text);
            SubcktDef *def = w.empty() ? nullptr : find_def(w.back());
            // After an expansion previous is the last card of the copy, so calls inside the copy
            // wait for the next pass. A call without a definition here is stepped over and left
            // for an outer level or the final check.
            previous = def ? expand_call(previous, card, def, w) : card;
        }
    }
    *chain = head.next;
    // calls of known definitions left after the last pass: a chain longer than the passes
    bool tooLong = false;
    for (DeckCard *card = *chain; card && metCall; card = card->next) {
        if (!is_call(card))
            continue;
        Words w = split(card->text);
        if (!w.empty() && find_def(w.back())) {
            StreamPrintf(ErrorStream, "Error: subckt calls nested more than %d deep: %s\n", MAX_PASSES,
                         card->text);
            tooLong = true;
        }
    }
    return finish(!tooLong);
}

}  // namespace

// Lending shares the text pointer: the copy takes over the original's textBorrowed flag and the
// original is marked as borrowing. The error text is duplicated in both modes, and source lines
// are copied recursively in the same mode.
static DeckCard *copy_cards(DeckCard *cards, bool lend)
{
    DeckCard *first = nullptr;
    // Points at the link to fill next, which keeps the card order and needs no special case for
    // the first card.
    DeckCard **place = &first;
    for (DeckCard *card = cards; card; card = card->next) {
        DeckCard *copy = (DeckCard *)vtmem_calloc(1, sizeof(DeckCard));
        copy->lineNumber = card->lineNumber;
        if (lend) {
            copy->text = card->text;
            copy->textBorrowed = card->textBorrowed;
            card->textBorrowed = 1;
        } else {
            copy->text = dup_string(card->text);
        }
        copy->errorText = card->errorText ? dup_string(card->errorText) : nullptr;
        copy->sourceLines = copy_cards(card->sourceLines, lend);
        *place = copy;
        place = &copy->next;
    }
    return first;
}

DeckCard *inp_copy_cards(DeckCard *cards) { return copy_cards(cards, false); }

DeckCard *inp_copy_cards_lending(DeckCard *cards) { return copy_cards(cards, true); }

int inp_subckt_bind_formals(const char *formals, const char *actuals, const char *)
{
    Words f = split(formals);
    Words a = split(actuals);
    size_t nodeCount = a.empty() ? 0 : a.size() - 1;  // the last actual is the subcircuit name
    // "in out" against "1 2 amp" compares two formals with two nodes and binds in to 1 and out to
    // 2. pairs is cleared only after both tests, so a mismatch leaves the former binding alone.
    if (nodeCount < f.size())
        return -1;
    if (nodeCount > f.size())
        return 1;
    pairs.clear();
    for (size_t k = 0; k < f.size(); k++)
        pairs.push_back(Pair{f[k], a[k]});
    return 0;
}

int inp_letter_node_count(char letter)
{
    switch (tolower((unsigned char)letter)) {
    case 'b': case 'c': case 'd': case 'f': case 'h': case 'i': case 'l': case 'r': case 'v':
        return 2;
    case 'j': case 'u': case 'w': case 'z':
        return 3;
    case 'e': case 'g': case 'm': case 'o': case 'q': case 's': case 't':
        return 4;
    case 'k': case 'x': case ' ': case '\t': case '*': case '.':
        return 0;
    default:
        // An unknown letter is reported but still counted as a two-node device, so translation
        // goes on.
        StreamPrintf(ErrorStream, "Error: unknown device type: %c\n", letter);
        return 2;
    }
}

int inp_card_node_count(const char *text)
{
    if (begins_nocase(text, words.invoke)) {
        Words w = split(text);
        if (SubcktDef *def = w.empty() ? nullptr : find_def(w.back()))
            return def->formalCount;
        StreamPrintf(ErrorStream, "Error: no such subcircuit: %s\n", text);
        return 0;
    }
    if (tolower((unsigned char)text[0]) == 'q' && !words.noBjtHack) {
        Words w = split(text);
        if (w.size() <= 2) {
            StreamPrintf(ErrorStream, "Error: too few nodes for BJT: %s\n", text);
            return 0;
        }
        if (w.size() == 3)
            return 3;
        if (w.size() > 4) {
            // A fifth word that is a known model means three nodes; otherwise it is taken as the
            // fourth node. This depends on level.models holding the instance-qualified names of
            // the copy.
            for (const std::string &model : level.models)
                if (model == w[4])
                    return 3;
        }
        return 4;
    }
    return inp_letter_node_count(text[0]);
}

// These are the names after the nodes that refer to other devices, one for f and h and two for k.
// inp_subckt_translate_card qualifies them with the instance but never maps them as nodes.
int inp_card_dev_refs(const char *text)
{
    switch (tolower((unsigned char)text[0])) {
    case 'f': case 'h': return 1;
    case 'k': return 2;
    default: return 0;
    }
}

// Expands with the card words already in force; it neither strips parentheses nor reports calls of
// unknown subcircuits.
DeckCard *inp_subckt_pass(DeckCard *cards)
{
    return expand_level(&cards, 0) ? cards : nullptr;
}

DeckCard *inp_subckt_expand(DeckCard *cards)
{
    words = CardWords{};
    words.start = read_word_variable("substart", ".subckt");
    words.end = read_word_variable("subend", ".ends");
    words.invoke = read_word_variable("subinvoke", "X");
    words.model = read_word_variable("modelcard", ".model");
    int32_t hack = 0;
    words.noBjtHack = cp_getvar("nobjthack", VAR_BOOL, &hack, sizeof hack) && hack;

    // Must come before the expansion, which splits at blanks: in ".subckt amp (in out)" the
    // formals would otherwise be "(in" and "out)".
    for (DeckCard *card = cards; card; card = card->next)
        drop_parentheses(card);
    // a deck whose subcircuits cannot be expanded builds no circuit: its run fails
    if (!expand_level(&cards, 0)) {
        inp_free_cards(&cards);
        ft_runfailed = 1;
        return nullptr;
    }
    // Calls of known definitions are gone by now, so a card that still looks like a call names no
    // definition. The scan runs to the end so that each such card is reported before the deck is
    // dropped.
    bool unknown = false;
    for (DeckCard *card = cards; card; card = card->next) {
        if (is_call(card)) {
            StreamPrintf(ErrorStream, "Error: unknown subckt: %s\n", card->text);
            unknown = true;
        }
    }
    if (unknown) {
        inp_free_cards(&cards);
        ft_runfailed = 1;
    }
    return cards;
}
