// The command loop: one line per call, built into trees of control blocks (while, dowhile,
// repeat, foreach, if/else, break, continue, label, goto) that run when the outermost block is
// closed; statements go to docommand.
#include <cstring>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/ftnumber.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "frontend/cpcommands.h"
#include "frontend/cpcsh.h"
#include "frontend/ftmain.h"
#include "output/ftparse.h"
#include "output/vecdefs.h"

namespace {

// Both arrays are indexed by stackp. A chain stays here after its blocks have run, so that a later
// goto can jump back to a label in it; cp_popcontrol and cp_resetcontrol free it.
ControlBlock *control[CP_CONTROL_LEVELS];  // first block of each level's top chain
ControlBlock *cend[CP_CONTROL_LEVELS];     // where the next line attaches
// Level in use, from 0 to CP_CONTROL_LEVELS - 1; level 0 is the base and cp_popcontrol refuses to
// close it.
int stackp = 0;
int indent = 0;
// Levels opened since the last one opened from level 0, and which refusals of this command have
// been reported: a script that sources itself twice would otherwise open 2^255 levels.
int levelsOpened = 0;
bool depthReported = false;
bool totalReported = false;

// What a block hands to the chain around it. With LABEL, the label argument holds an allocated
// name, which is freed where the target is found or, failing that, in cp_evloop.
enum Result { NORMAL, BROKEN, CONTINUED, LABEL };

bool cpdebug()
{
    int flag = 0;
    return cp_getvar("cpdebug", VAR_BOOL, &flag, sizeof flag) && flag;
}

// docommand clears pauseState through ft_cmdhousekeep before each statement, so an abort has to be
// looked for right after a block returns; once the next statement starts, the mark is gone.
bool aborted()
{
    return pauseState < 0;  // the Abort button of Simulation Control
}

// Messages of the loop's own syntax checks go to the run time's standard error.
FILE *std_error()
{
    return cp_std_err ? cp_std_err : ErrorStream;
}

// The memory is zeroed, so links and word lists start null and count starts at 0. Zero must also
// read as CO_UNFILLED, since cp_evloop looks for that type when it fills the first block of a
// body.
ControlBlock *new_block()
{
    return static_cast<ControlBlock *>(vtmem_calloc(1, sizeof(ControlBlock)));
}

// Recurses into children and elseChain but walks next in a loop, so stack use grows with the
// nesting and not with the number of lines.
void free_chain(ControlBlock *block)
{
    while (block) {
        ControlBlock *next = block->next;
        free_chain(block->children);
        free_chain(block->elseChain);
        cp_wlfree(block->condition);
        cp_wlfree(block->text);
        vtmem_free(&block->variable);
        vtmem_free(&block);
        block = next;
    }
}

// Wildcard expansion, backquote and variable substitution, in that order, on a copy.
WordList *expand_copy(const WordList *words)
{
    // The block's own words stay unsubstituted, so each run of a foreach or goto sees the values
    // its variables have at that moment.
    WordList *list = cp_wlcopy(words);
    if (list)
        list = cp_expandwords(list);
    if (list && !list->word) {
        cp_wlfree(list);  // a brace error, already reported: nothing to use
        return nullptr;
    }
    if (list)
        list = cp_backquote(list);
    if (list)
        list = cp_varsubst(list);
    return list;
}

// Declared ahead because run_body and run_chain call it for each child, while it calls them for
// nested bodies.
Result doblock(ControlBlock *block, int *count, char **label);

// One pass over a loop body. done is set when a break ended the loop.
Result run_body(ControlBlock *block, int *count, char **label, bool *done)
{
    *done = false;
    for (ControlBlock *child = block->children; child;) {
        ControlBlock *next = child->next;
        int n = 0;
        Result r = doblock(child, &n, label);
        // Tested before the result is used, so an aborted loop ends even if the child asked for a
        // further pass. A label name set by then is left for cp_evloop to free.
        if (aborted()) {
            *done = true;
            return r;
        }
        switch (r) {
        case NORMAL:
            child = next;
            break;
        case BROKEN:
            // A count of 1 is spent on this loop. For break 2 in the inner of two loops n is 2, so
            // 1 goes outwards, and the outer loop's run_body then sees n = 1 and ends that loop
            // too.
            if (n < 2) {
                *done = true;
                return NORMAL;
            }
            *count = n - 1;
            return BROKEN;
        case CONTINUED:
            // continue 2 gives up the inner loop altogether; the outer run_body receives 1 and
            // ends just its current pass.
            if (n > 1) {
                *count = n - 1;
                return CONTINUED;
            }
            return NORMAL;  // this pass ends; the loop goes on
        case LABEL: {
            // Only the top chain of this body is searched, so a goto can reach labels beside it or
            // further out but cannot enter a nested body. A name without a match goes outwards as
            // LABEL.
            ControlBlock *target = cp_findlabel(*label, block->children);
            if (!target)
                return LABEL;
            vtmem_free(label);
            child = target;
            break;
        }
        }
    }
    return NORMAL;
}

// Runs an if's chosen chain: break and continue travel on unchanged.
Result run_chain(ControlBlock *chain, int *count, char **label)
{
    for (ControlBlock *child = chain; child;) {
        ControlBlock *next = child->next;
        int n = 0;
        Result r = doblock(child, &n, label);
        // An if is not a loop, so the count passes through whole: break 1 inside an if ends the
        // loop around that if.
        if (r == BROKEN || r == CONTINUED) {
            *count = n;
            return r;
        }
        if (r == LABEL) {
            ControlBlock *target = cp_findlabel(*label, chain);
            if (!target)
                return LABEL;
            vtmem_free(label);
            child = target;
            continue;
        }
        if (aborted())
            return NORMAL;
        child = next;
    }
    return NORMAL;
}

// Runs one pass of a loop and tells whether the loop is to go on; r carries a result outwards.
bool loop_pass(ControlBlock *block, int *count, char **label, Result *r)
{
    bool done = false;
    *r = run_body(block, count, label, &done);
    if (*r != NORMAL)
        return false;
    // Here *r is NORMAL, so after a break doblock returns NORMAL and the lines behind the loop
    // still run.
    return !done && !aborted();
}

// Runs one block together with what it contains. count is written only for BROKEN or CONTINUED,
// and label receives a name only for LABEL.
Result doblock(ControlBlock *block, int *count, char **label)
{
    Result r = NORMAL;
    switch (block->type) {
    // A misplaced end or else at the top of a level leaves its block unfilled, and cp_evloop runs
    // it at once. The next line then reuses the block.
    case CO_UNFILLED:
        StreamPrintf(ErrorStream, "Warning: ignoring previous error\n");
        return NORMAL;
    case CO_STATEMENT:
        // docommand substitutes in the list and frees it, so it gets a copy; the stored text is
        // needed again on the next pass of a loop or after a goto.
        docommand(cp_wlcopy(block->text));
        return NORMAL;
    case CO_WHILE:
        // cp_istrue substitutes afresh for each test, so the condition follows variables that the
        // body changes. Without a condition the body does not run.
        while (block->condition && cp_istrue(block->condition))
            if (!loop_pass(block, count, label, &r))
                return r;
        return NORMAL;
    case CO_DOWHILE:
        do {
            // The test comes after the pass, so the body runs at least once, even without a
            // condition. A plain continue also leads to the test, because run_body returns NORMAL
            // for it.
            if (!loop_pass(block, count, label, &r))
                return r;
        } while (block->condition && cp_istrue(block->condition));
        return NORMAL;
    case CO_REPEAT:
        // the stored count is used up: a later run of the same block has only what is left
        while (block->count > 0 || block->count == -1) {
            // -1 marks a repeat without a number and is not counted down. Other counts drop before
            // the pass, so a pass cut short by break is used up as well.
            if (block->count != -1)
                block->count--;
            if (!loop_pass(block, count, label, &r))
                return r;
        }
        return NORMAL;
    case CO_FOREACH: {
        // The values are fixed before the first pass; a body that changes a variable named in the
        // list does not alter the passes still to come.
        WordList *values = expand_copy(block->text);
        for (WordList *v = values; v; v = v->next) {
            cp_vset(block->variable, VAR_STRING, v->word ? v->word : "");
            if (!loop_pass(block, count, label, &r)) {
                cp_wlfree(values);
                return r;
            }
        }
        cp_wlfree(values);
        return NORMAL;
    }
    case CO_IF:
        // A missing condition counts as false. Without an else the chain is null, and run_chain
        // returns NORMAL at once.
        if (block->condition && cp_istrue(block->condition))
            return run_chain(block->children, count, label);
        return run_chain(block->elseChain, count, label);
    case CO_BREAK:
        // break 0 or a negative number leaves no loop: it warns, and the next line of the body
        // runs.
        if (block->count > 0) {
            *count = block->count;
            return BROKEN;
        }
        StreamPrintf(ErrorStream, "Warning: break %d a no-op\n", block->count);
        return NORMAL;
    case CO_CONTINUE:
        if (block->count > 0) {
            *count = block->count;
            return CONTINUED;
        }
        StreamPrintf(ErrorStream, "Warning: continue %d a no-op\n", block->count);
        return NORMAL;
    case CO_LABEL:
        return NORMAL;
    case CO_GOTO: {
        // The target is expanded when the goto runs, so goto $next can choose its label then; the
        // label lines themselves are compared as stored.
        WordList *words = expand_copy(block->text);
        if (!words || !words->word) {
            cp_wlfree(words);
            return NORMAL;  // a goto without a label (already reported) does nothing
        }
        vtmem_free(label);
        *label = dup_string(words->word);
        cp_wlfree(words);
        return LABEL;
    }
    default:
        StreamPrintf(ErrorStream, "doblock: Internal Error: bad block type %d\n", block->type);
        return NORMAL;
    }
}

// Gives the block an empty first child and makes that child current. The child's parent pointer is
// what keeps the following lines from running before the matching end.
void open_body(ControlBlock *block)
{
    ControlBlock *child = new_block();
    child->parent = block;
    block->children = child;
    cend[stackp] = child;
}

// Takes a block out of its chain; the parent's first child when it was that.
void unlink_block(ControlBlock *block)
{
    if (block->previous)
        block->previous->next = block->next;
    if (block->next)
        block->next->previous = block->previous;
    if (block->parent && block->parent->children == block)
        block->parent->children = block->next;
    // Needed when end directly follows else: the block taken out is then the first of the else
    // chain, and elseChain goes back to null.
    if (block->parent && block->parent->elseChain == block)
        block->parent->elseChain = block->next;
    block->previous = block->next = nullptr;
}

// break and continue without a number mean one level. No variable is substituted in the number
// here, unlike the count of repeat.
int count_word(const WordList *word)
{
    return word && word->word ? scan_int(word->word) : 1;
}

}  // namespace

// Of several labels with the same name the first in the chain wins. Children and else chains are
// not entered, and a null name matches nothing.
ControlBlock *cp_findlabel(const char *name, ControlBlock *chain)
{
    for (; chain; chain = chain->next)
        if (chain->type == CO_LABEL && chain->text && chain->text->word && name &&
            std::strcmp(chain->text->word, name) == 0)
            return chain;
    return nullptr;
}

// Variables and backquotes are substituted, but wildcards are not expanded, so a * reaches the
// expression parser. A condition that ends up empty or does not parse counts as false.
int cp_istrue(const WordList *condition)
{
    WordList *words = cp_wlcopy(condition);
    words = cp_varsubst(words);
    if (words)
        words = cp_backquote(words);
    if (!words)
        return 0;
    cp_stripwords(words);
    ParseNode *tree = ft_parsewords(words, 1);
    cp_wlfree(words);
    if (!tree)
        return 0;
    DataVector *result = ft_evaluate(tree);
    ft_freetree(tree);
    // One non-zero element in any of the chained vectors is enough: 0 0 3 is true, while 0 0 0 and
    // a vector of length 0 are false.
    for (DataVector *v = result; v; v = v->chain) {
        for (int i = 0; i < v->length; i++) {
            if (isreal(v)) {
                if (v->realData && v->realData[i] != 0.0)
                    return 1;
            } else if (v->complexData &&
                       (v->complexData[i].real != 0.0 || v->complexData[i].imag != 0.0)) {
                return 1;
            }
        }
    }
    return 0;
}

// Reads the words, stores them in a block at cend, and runs from there if no body is open. With
// null text the reader takes the console line that cp_evloop_typed has set. The result is 0 on
// every path.
int cp_evloop(const char *text)
{
    WordList *w = getcommand(text);
    if (!w)
        return 0;
    // Empty lines leave before a block is made, so they add nothing to an open body. A failed
    // history reference also arrives here, with its first word none.
    if (!w->word || !w->word[0]) {
        cp_wlfree(w);
        return 0;
    }
    for (WordList *node = w; node; node = node->next)
        if (!node->word)
            StreamPrintf(ErrorStream, "cp_evloop: Internal Error: NULL word pointer\n");

    ControlBlock *block;
    if (!cend[stackp]) {
        block = new_block();
        control[stackp] = cend[stackp] = block;
    } else if (cend[stackp]->type == CO_UNFILLED) {
        // This is the empty first child of a body, the block kept by an else, or one left over
        // from a misplaced word.
        block = cend[stackp];
    } else {
        block = new_block();
        // Sharing the parent puts the line in the same body, or in the level's top chain when the
        // parent is null.
        block->parent = cend[stackp]->parent;
        block->previous = cend[stackp];
        cend[stackp]->next = block;
        cend[stackp] = block;
    }

    const char *word = w->word;
    WordList *rest = w->next;
    bool keepWords = false;
    if (std::strcmp(word, "while") == 0 || std::strcmp(word, "dowhile") == 0 ||
        std::strcmp(word, "if") == 0) {
        block->type = word[0] == 'w' ? CO_WHILE : word[0] == 'd' ? CO_DOWHILE : CO_IF;
        block->condition = cp_wlcopy(rest);
        if (!rest)
            StreamPrintf(std_error(), "Error: missing %s condition.\n", word);
        // Opened even after a missing condition: the lines up to the matching end belong to this
        // block and must not run on their own.
        open_body(block);
    } else if (std::strcmp(word, "repeat") == 0) {
        block->type = CO_REPEAT;
        if (!rest) {
            block->count = -1;
        } else {
            // The count is worked out once, when the line is read, and not when the loop starts; a
            // variable in it has the value from that time. If expansion leaves no second word,
            // count stays 0 and the body does not run.
            WordList *line = expand_copy(w);
            WordList *second = line ? line->next : nullptr;
            if (second && second->word) {
                char *cursor = second->word;
                double *value = numparse(&cursor, 0);
                if (!value) {
                    StreamPrintf(ErrorStream, "Error: bad repeat argument %s\n", second->word);
                } else if (*value < 0) {
                    StreamPrintf(ErrorStream, "Error: can't repeat a negative number of times\n");
                    block->count = 0;
                } else {
                    // Fractions are cut off, so 2.7 repeats twice. Larger values stop at the int32
                    // maximum, because converting a double beyond it is undefined.
                    block->count = *value > 2147483647.0 ? 2147483647 : static_cast<int32_t>(*value);
                }
            }
            cp_wlfree(line);
        }
        open_body(block);
    } else if (std::strcmp(word, "foreach") == 0) {
        block->type = CO_FOREACH;
        if (rest && rest->word) {
            block->variable = dup_string(rest->word);
            block->text = cp_wlcopy(rest->next);
            // Wildcards and braces are expanded already here; variables and backquotes wait until
            // the loop runs, when expand_copy goes over the list again.
            if (block->text)
                block->text = cp_expandwords(block->text);
            if (block->text && !block->text->word) {
                cp_wlfree(block->text);  // a brace error, already reported: no values
                block->text = nullptr;
            }
        } else {
            StreamPrintf(std_error(), "Error: missing foreach variable.\n");
        }
        open_body(block);
    } else if (std::strcmp(word, "label") == 0 || std::strcmp(word, "goto") == 0) {
        bool isLabel = word[0] == 'l';
        block->type = isLabel ? CO_LABEL : CO_GOTO;
        block->text = cp_wlcopy(rest);
        if (!rest) {
            StreamPrintf(std_error(), "Error: missing label.\n");
        } else {
            if (isLabel)
                cp_addkword(KW_LABELS, rest->word);
            if (rest->next)
                StreamPrintf(ErrorStream, "Warning: ignored extra junk after %s.\n", word);
        }
    } else if (std::strcmp(word, "continue") == 0 || std::strcmp(word, "break") == 0) {
        block->type = word[0] == 'c' ? CO_CONTINUE : CO_BREAK;
        block->count = count_word(rest);
        if (rest && rest->next)
            StreamPrintf(ErrorStream, "Warning: ignored extra junk after %s %d.\n", word, block->count);
    } else if (std::strcmp(word, "end") == 0) {
        if (!block->parent) {
            StreamPrintf(std_error(), "Error: no block to end.\n");
        } else {
            // The word end has been given a block like any other line; that block is removed and
            // the finished one becomes current. The next line follows it, or, if it has no parent,
            // it runs below.
            ControlBlock *parent = block->parent;
            unlink_block(block);
            vtmem_free(&block);
            cend[stackp] = parent;
        }
    } else if (std::strcmp(word, "else") == 0) {
        // The direct parent must be the if, so an else is refused while a loop inside that if
        // still lacks its end.
        if (!block->parent || block->parent->type != CO_IF) {
            StreamPrintf(std_error(), "Error: misplaced else.\n");
        } else {
            ControlBlock *parent = block->parent;
            unlink_block(block);
            parent->elseChain = block;  // stays current and unfilled: the next line fills it
        }
    } else {
        block->type = CO_STATEMENT;
        // The block takes the words over, so the free below must be skipped; free_chain releases
        // them later.
        block->text = w;
        keepWords = true;
    }
    if (!keepWords)
        cp_wlfree(w);

    ControlBlock *x = cend[stackp];
    // A parent means a body is still open and the line is just stored. Of the lines while, print
    // and end, the first two stop here; end makes the while current again, which has no parent and
    // runs.
    if (x && !x->parent) {
        // Noted before the run, so the label search uses this line's own level whatever the
        // statements do to stackp.
        int level = stackp;
        while (x) {
            int count = 0;
            char *label = nullptr;
            Result r = doblock(x, &count, &label);
            if (aborted()) {
                vtmem_free(&label);
                return 0;
            }
            if (r == BROKEN) {
                StreamPrintf(ErrorStream, "Error: break not in loop or too many break levels given\n");
            } else if (r == CONTINUED) {
                StreamPrintf(ErrorStream,
                             "Error: continue not in loop or too many continue levels given\n");
            } else if (r == LABEL) {
                // Lines not yet read have no blocks, so a top-level goto finds only labels already
                // entered. After a match the run goes on with the line behind the label and
                // through the stored lines that follow.
                x = cp_findlabel(label, control[level]);
                if (!x)
                    StreamPrintf(ErrorStream, "Warning: label %s not found, possible forward reference\n",
                                 label);
            }
            vtmem_free(&label);
            if (x)
                x = x->next;
        }
    }
    return 0;
}

int cp_evloop_typed(const char *line)
{
    cp_setconsoleline(line ? line : "");
    int result = cp_evloop(nullptr);
    cp_setconsoleline(nullptr);  // what the reader left of it (a comment line) goes
    return result;
}

// Opens an empty level, whose lines build a chain apart from any block still open below. A return
// of 1 means that no level was opened, so no cp_popcontrol may follow.
int cp_pushcontrol()
{
    if (cpdebug())
        StreamPrintf(ErrorStream, "push: stackp: %d -> %d\n", stackp, stackp + 1);
    if (stackp == 0) {
        // Popping does not lower levelsOpened, so it limits the total per command and not the
        // depth; it starts again only from level 0.
        levelsOpened = 0;
        depthReported = totalReported = false;
    }
    // the nesting ends here: going on at level 0 would let a script that sources itself
    // recurse until the stack runs out; each refusal fails the run, its message comes once
    if (stackp > CP_CONTROL_LEVELS - 2) {
        if (!depthReported)
            StreamPrintf(ErrorStream, "Error: stack overflow -- max depth = %d\n", CP_CONTROL_LEVELS);
        depthReported = true;
        ft_runfailed = 1;
        return 1;
    }
    if (levelsOpened >= CP_LEVELS_PER_COMMAND) {
        if (!totalReported)
            StreamPrintf(ErrorStream, "Error: too many nested levels in one command -- max total = %d\n",
                         CP_LEVELS_PER_COMMAND);
        totalReported = true;
        ft_runfailed = 1;
        return 1;
    }
    levelsOpened++;
    // The depth test leaves stackp at CP_CONTROL_LEVELS - 2 at most, so the raised value is still
    // a valid index.
    stackp++;
    control[stackp] = cend[stackp] = nullptr;
    return 0;
}

// Leaves cend of the level below untouched, so a block that was open there goes on where it
// stopped.
void cp_popcontrol()
{
    if (cpdebug())
        StreamPrintf(ErrorStream, "pop: stackp: %d -> %d\n", stackp, stackp - 1);
    if (stackp < 1) {
        StreamPrintf(ErrorStream, "cp_popcontrol: Internal Error: stack empty\n");
        return;
    }
    // nothing of the level left runs any more
    free_chain(control[stackp]);
    control[stackp] = cend[stackp] = nullptr;
    stackp--;
}

void cp_resetcontrol()
{
    if (cend[stackp] && cend[stackp]->parent)
        StreamPrintf(ErrorStream, "Warning: EOF before block terminated\n");
    for (int level = stackp; level >= 0; level--) {
        free_chain(control[level]);
        control[level] = cend[level] = nullptr;
    }
    stackp = 0;
    // Label names were entered as keywords when their lines were read; they go together with the
    // blocks.
    cp_kwfree(cp_kwswap(KW_LABELS, nullptr));
    // the end of a script's input: what setquery collected goes to its sibling
    sibling_commands.querySend();
}

int cp_controllevel()
{
    return stackp;
}

// Recursion runs through the body lambda, which captures nothing, so the depth is kept in the
// file's indent.
void cp_dumpblock(const ControlBlock *block)
{
    auto pad = [] { StreamPrintf(OutputStream, "%*s", indent, ""); };
    auto words = [](const WordList *list) {
        for (const WordList *w = list; w; w = w->next)
            StreamPrintf(OutputStream, "%s%s", w->word ? w->word : "", w->next ? " " : "");
    };
    auto body = [](const ControlBlock *children) {
        indent += 8;
        for (const ControlBlock *c = children; c; c = c->next)
            cp_dumpblock(c);
        indent -= 8;
    };
    pad();
    switch (block->type) {
    case CO_UNFILLED:
        StreamPrintf(OutputStream, "(unfilled)\n");
        break;
    case CO_STATEMENT:
        words(block->text);
        StreamPrintf(OutputStream, "\n");
        break;
    case CO_WHILE:
    case CO_DOWHILE:
    case CO_IF:
        StreamPrintf(OutputStream, "%s ", block->type == CO_WHILE ? "while" : block->type == CO_DOWHILE ? "dowhile" : "if");
        words(block->condition);
        StreamPrintf(OutputStream, "\n");
        body(block->children);
        pad();
        StreamPrintf(OutputStream, "end\n");
        break;
    case CO_FOREACH:
        StreamPrintf(OutputStream, "foreach %s ", block->variable ? block->variable : "");
        words(block->text);
        StreamPrintf(OutputStream, "\n");
        body(block->children);
        pad();
        StreamPrintf(OutputStream, "end\n");
        break;
    case CO_REPEAT:
        // doblock counts this same field down, so after a run the number shown is what is left.
        if (block->count == -1)
            StreamPrintf(OutputStream, "repeat\n");
        else
            StreamPrintf(OutputStream, "repeat %d\n", block->count);
        body(block->children);
        pad();
        StreamPrintf(OutputStream, "end\n");
        break;
    case CO_BREAK:
    case CO_CONTINUE: {
        const char *name = block->type == CO_BREAK ? "break" : "continue";
        if (block->count == 1)
            StreamPrintf(OutputStream, "%s\n", name);
        else
            StreamPrintf(OutputStream, "%s %d\n", name, block->count);
        break;
    }
    case CO_LABEL:
    case CO_GOTO:
        StreamPrintf(OutputStream, "%s %s\n", block->type == CO_LABEL ? "label" : "goto",
                     block->text && block->text->word ? block->text->word : "");
        break;
    default:
        StreamPrintf(OutputStream, "bad type %d\n", block->type);
        break;
    }
}

// Lists the current level only. Entered as a line of its own, the command is already stored in
// that chain and shows up in the list.
void com_cdump(WordList *)
{
    indent = 0;
    for (const ControlBlock *block = control[stackp]; block; block = block->next)
        cp_dumpblock(block);
}
