// Expression parse trees: the lexer, the operator-precedence parser, the node constructors, the
// check and the build that adds one derivative tree per variable.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "input/inpdefs.h"
#include "input/inpsim.h"
#include "input/ptree.h"

namespace {

// Turns expression text into a tree of nodes, then into a Ptree with one derivative tree per
// variable found. ptree_build sets up the shared build state and calls ptree_parse, which shifts
// and reduces tokens from the lexer on a stack; the reductions call the node constructors, which
// register variables in that state. A tree that passes ptree_check is then differentiated once per
// variable. Lexer state, build state and the list of tree memory are file-wide, so one expression
// must be finished before the next begins. ptree_free_blocks gives the tree memory back in one
// sweep.
const PtreeOpRow op_table[] = {
    {PT_COMMA, ",", nullptr},       {PT_PLUS, "+", ptree_plus},    {PT_MINUS, "-", ptree_minus},
    {PT_TIMES, "*", ptree_times},   {PT_DIVIDE, "/", ptree_divide}, {PT_POWER, "^", ptree_power},
    {PT_AND, "&", ptree_and},       {PT_OR, "|", ptree_or},         {PT_GT, ">", ptree_gt},
    {PT_LT, "<", ptree_lt},         {PT_TERN, "?", ptree_cond_test}, {PT_COLON, ":", ptree_cond_select},
};

// "-" and "~" stand beside the named functions so that reduce_handle can build the unary operators
// through ptree_make_node, like a call. The names must be lower case, because the lookup lowers
// the name it is given and compares exactly.
const PtreeFuncRow func_table[] = {
    {"abs", PTF_ABS, ptree_abs},       {"acos", PTF_ACOS, ptree_acos},    {"acosh", PTF_ACOSH, ptree_acosh},
    {"asin", PTF_ASIN, ptree_asin},    {"asinh", PTF_ASINH, ptree_asinh}, {"atan", PTF_ATAN, ptree_atan},
    {"atanh", PTF_ATANH, ptree_atanh}, {"cos", PTF_COS, ptree_cos},       {"cosh", PTF_COSH, ptree_cosh},
    {"exp", PTF_EXP, ptree_exp},       {"expl", PTF_EXPL, ptree_expl},    {"expld", PTF_EXPLD, ptree_expld},
    {"ln", PTF_LN, ptree_ln},          {"log", PTF_LOG, ptree_log},       {"sgn", PTF_SGN, ptree_sgn},
    {"sin", PTF_SIN, ptree_sin},       {"sinh", PTF_SINH, ptree_sinh},    {"sqrt", PTF_SQRT, ptree_sqrt},
    {"tan", PTF_TAN, ptree_tan},       {"tanh", PTF_TANH, ptree_tanh},    {"-", PTF_UMINUS, ptree_uminus},
    {"~", PTF_NOT, ptree_not},         {"param", PTF_PARAM, ptree_param_number},
};

// Token types of the lexer; they double as the rows and columns of the precedence table.
enum : int {
    // The numbers of the binary operators must equal the PT_ numbers in op_table, because
    // reduce_handle passes a token's type straight to ptree_make_opnode. T_END is 0, so a
    // value-initialised Token serves as the end marker at the bottom of the stack.
    T_END = 0, T_PLUS = 1, T_MINUS = 2, T_TIMES = 3, T_DIVIDE = 4, T_POWER = 5, T_UMINUS = 6,
    T_LPAREN = 7, T_RPAREN = 8, T_VALUE = 9, T_COMMA = 10, T_GT = 11, T_LT = 12, T_AND = 13,
    // The conditional is made of two binary operators. '?' against ':' reduces, so a?b:c becomes a
    // ':' node whose left child is the '?' node of a and b and whose right child is c.
    T_OR = 14, T_NOT = 15, T_TERN = 16, T_COLON = 17,
};

// 1 reduce, 2 shift, 3 shift the closing parenthesis, 4 error.
const unsigned char prec_table[18][18] = {
    //      end +  -  *  /  ^ neg (  ) val ,  >  <  &  |  ~  ?  :
    /*end*/ {4, 2, 2, 2, 2, 2, 2, 2, 4, 2, 4, 2, 2, 2, 2, 2, 2, 2},
    /* + */ {1, 1, 1, 2, 2, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1},
    /* - */ {1, 1, 1, 2, 2, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1},
    /* * */ {1, 1, 1, 1, 1, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1},
    /* / */ {1, 1, 1, 1, 1, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1},
    /* ^ */ {1, 1, 1, 1, 1, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1},
    /*neg*/ {1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 4, 1, 1, 1, 1, 4, 1, 1},
    /* ( */ {4, 2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2},
    /* ) */ {1, 1, 1, 1, 1, 1, 1, 4, 1, 4, 1, 1, 1, 1, 1, 1, 1, 1},
    /*val*/ {1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1, 1},
    /* , */ {1, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1},
    /* > */ {1, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1},
    /* < */ {1, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1},
    /* & */ {1, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1},
    /* | */ {1, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1},
    /* ~ */ {1, 2, 2, 2, 2, 2, 2, 2, 1, 2, 4, 1, 1, 1, 1, 1, 1, 1},
    /* ? */ {1, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1},
    /* : */ {1, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1},
};

// K_WORD: a node or source name read whole inside v( ) or i( ), never a number or a signal.
enum : int { K_NUMBER = 0, K_NAME = 1, K_NODE = 2, K_WORD = 3 };

// With K_NAME and K_WORD the token owns `name`, a vtmem string that free_names releases. A K_NODE
// token stands for a handle already reduced; its node lies in tree memory and is not released with
// the token.
struct Token {
    int type;
    int kind;
    double number;
    char *name;
    PtreeNode *node;
    // It is 0 for a token from the lexer; a reduction stores one more than the deepest token of
    // its handle. For 1+2*3 the product gets 1 and the sum 2.
    int depth;  // levels of operations in the node
};

// Index 0 holds the end marker, so at most 199 tokens can wait for a reduction. Open parentheses
// and operators that still wait for a right operand use up the room.
constexpr int STACK_SIZE = 200;
// Evaluation and differentiation recurse once per level: a flat chain such as 1+1+1+... is as
// deep as its count of operators, although the stack above never holds more than a few tokens.
constexpr int MAX_DEPTH = 1000;

// Build state of the one expression being built.
struct BuildState {
    // Entries in use in the two parallel arrays. An index below it is what a variable node stores
    // as varIndex, and kinds[v] tells which member of values[v] counts.
    int count = 0;
    int capacity = 0;
    int32_t *kinds = nullptr;
    ParmValue *values = nullptr;
    SimCircuit *ckt = nullptr;
    SymbolTables *tables = nullptr;
};
// The node constructors take no build argument and read this object, so v( ) and i( ) need ckt and
// tables to be set before parsing starts.
BuildState build;

// The lexer remembers the previous token across calls, even across expressions.
int last_type = T_END;
bool last_was_number = false;

// Where the lexer stands in a reference v(a,b) or i(a): after the letter, or where a name is due
// (after its '(' or ','), or after a name.
enum : int { REF_NONE, REF_LETTER, REF_NAME_DUE, REF_AFTER_NAME };
int ref_state = REF_NONE;

bool is_reference_letter(const char *name)
{
    return (name[0] == 'v' || name[0] == 'V' || name[0] == 'i' || name[0] == 'I') && name[1] == '\0';
}

// For v(5:x1,0) the states run REF_LETTER at v, REF_NAME_DUE at '(', REF_AFTER_NAME at 5:x1,
// REF_NAME_DUE at ',', REF_AFTER_NAME at 0 and REF_NONE at ')'. A token that does not fit drops to
// REF_NONE, so the 5 in v((5)) is read as a number.
int next_ref_state(const Token &token)
{
    if (token.type == T_VALUE && token.kind == K_NAME && is_reference_letter(token.name))
        return REF_LETTER;
    if (token.type == T_LPAREN && ref_state == REF_LETTER)
        return REF_NAME_DUE;
    if (token.type == T_VALUE && token.kind == K_WORD)
        return REF_AFTER_NAME;
    if (token.type == T_COMMA && ref_state == REF_AFTER_NAME)
        return REF_NAME_DUE;
    return REF_NONE;
}

const char *const DELIMITERS = " \t()^+-*/,";

struct TreeBlock {
    TreeBlock *next;
    double align;  // the data that follows the head is aligned for any member
};
TreeBlock *tree_blocks = nullptr;

// The memory comes zeroed, so fields that a constructor leaves alone read as null. ptree_check
// depends on that when it tests the text and routine of a constant.
PtreeNode *new_node(int type)
{
    PtreeNode *node = (PtreeNode *)ptree_alloc(sizeof(PtreeNode));
    node->type = type;
    return node;
}

std::string lower_copy(const char *text)
{
    std::string lowered(text);
    for (char &c : lowered)
        c = (char)tolower((unsigned char)c);
    return lowered;
}

// Grows both arrays together, to 4 entries first and then 8, 16 and so on, and gives the index of
// the new entry. It does not look for duplicates: callers search first, since a second entry for
// the same variable would get a derivative tree of its own.
int add_variable(int32_t kind, ParmValue value)
{
    if (build.count == build.capacity) {
        build.capacity = build.capacity ? 2 * build.capacity : 4;
        size_t kindBytes = (size_t)build.capacity * sizeof(int32_t);
        size_t valueBytes = (size_t)build.capacity * sizeof(ParmValue);
        build.kinds = (int32_t *)(build.kinds ? vtmem_realloc(build.kinds, kindBytes) : vtmem_malloc(kindBytes));
        build.values = (ParmValue *)(build.values ? vtmem_realloc(build.values, valueBytes) : vtmem_malloc(valueBytes));
    }
    build.kinds[build.count] = kind;
    build.values[build.count] = value;
    return build.count++;
}

PtreeNode *variable_node(int index)
{
    PtreeNode *node = new_node(PT_VARIABLE);
    node->varIndex = index;
    return node;
}

// The text of a node or source name. The lexer reads names inside v( ) and i( ) whole, as
// written; a constant reaches here only from a computed argument.
char *argument_name(PtreeNode *arg)
{
    // v((5)) arrives here with the constant 5.0, which "%.15g" turns back into "5". Both branches
    // give a fresh string, whose address the caller hands on to the symbol tables.
    if (arg->type == PT_CONSTANT) {
        char text[32];
        snprintf(text, sizeof text, "%.15g", arg->constant);
        return dup_string(text);
    }
    return dup_string(arg->text);
}

// Names stop at the delimiters and, likewise, at an operator (":" stays: it joins the parts of
// a subcircuit-qualified name).
bool name_char(char c) { return c && !strchr(DELIMITERS, c) && !strchr("<>&|?~=", c); }

// Leaves the cursor on the character that stopped the name. The copy is vtmem memory, not tree
// memory, because it belongs to a token and goes when the token is reduced.
char *scan_name(char **cursor)
{
    char *start = *cursor, *p = start;
    while (name_char(*p))
        p++;
    size_t length = (size_t)(p - start);
    char *name = (char *)vtmem_malloc(length + 1);
    memcpy(name, start, length);
    name[length] = '\0';
    *cursor = p;
    return name;
}

// Reads one token and moves the caller's line past it. A token that cannot continue the expression
// gives T_END and is not consumed: for "1 2" the line is left at the 2. '=' is skipped like a
// blank.
Token lex(char **line)
{
    Token token{};
    char *p = *line;
    while (*p == ' ' || *p == '\t' || *p == '=')
        p++;
    // After a value or a ')' an operator is due. This decides whether '-' is binary and whether a
    // further value ends the expression.
    bool afterValue = last_type == T_VALUE || last_type == T_RPAREN;
    if (!*p) {
        token.type = T_END;
    } else if (ref_state == REF_NAME_DUE && name_char(*p)) {
        // a name inside a reference is one word whatever it begins with: a subcircuit-qualified
        // "5:x1" is one node, not the number 5 and a ':'
        token.type = T_VALUE;
        token.kind = K_WORD;
        token.name = scan_name(&p);
    } else {
        switch (*p) {
        case '&': token.type = T_AND; p++; break;
        case ')': token.type = T_RPAREN; p++; break;
        case '*': token.type = T_TIMES; p++; break;
        case '+': token.type = T_PLUS; p++; break;
        case ',': token.type = T_COMMA; p++; break;
        case '/': token.type = T_DIVIDE; p++; break;
        case ':': token.type = T_COLON; p++; break;
        case '<': token.type = T_LT; p++; break;
        case '>': token.type = T_GT; p++; break;
        case '?': token.type = T_TERN; p++; break;
        case '^': token.type = T_POWER; p++; break;
        case '|': token.type = T_OR; p++; break;
        case '~': token.type = T_NOT; p++; break;
        case '(':
            // After a name the parenthesis opens an argument, as in sin(x). After a number or a
            // ')' it cannot belong to the expression, so "2(3)" ends after the 2 with the line
            // left at the '('.
            if ((last_type == T_VALUE && last_was_number) || last_type == T_RPAREN) {
                token.type = T_END;
            } else {
                token.type = T_LPAREN;
                p++;
            }
            break;
        case '-':
            // 2-3 gives T_MINUS, while 2*-3 gives T_TIMES and then T_UMINUS. The two kinds of
            // minus need separate types because their rows in prec_table differ.
            token.type = afterValue ? T_MINUS : T_UMINUS;
            p++;
            break;
        default: {
            if (afterValue) {
                token.type = T_END;  // two values in a row end the expression
                break;
            }
            token.type = T_VALUE;
            // A unit after a number runs to the next delimiter, but never over an operator:
            // "2>1" is a comparison, not 2 with the unit ">1".
            std::string head(p, strcspn(p, "<>&|?:~="));
            // The number is read from the shortened copy, so p is moved afterwards by as many
            // characters as this cursor travelled. On an error p still stands at the start, and
            // the same text is read again as a name.
            char *cursor = head.data();
            int error = 0;
            double number = inp_readnumber(&cursor, &error, 0);
            if (!error) {
                std::string word(p, (size_t)(cursor - head.data()));
                // A number that overflows is noted and goes on as 0, so the token holds a finite
                // value.
                if (!std::isfinite(number)) {
                    inp_note_number_fault(word.c_str(), "number");
                    number = 0;
                }
                token.kind = K_NUMBER;
                token.number = number;
                p += word.size();
            } else {
                token.kind = K_NAME;
                token.name = scan_name(&p);
            }
            break;
        }
        }
    }
    *line = p;
    last_type = token.type;
    last_was_number = token.type == T_VALUE && token.kind == K_NUMBER;
    // next_ref_state still needs the old ref_state to judge this token, so the assignment comes
    // after the call has read it.
    ref_state = next_ref_state(token);
    return token;
}

PtreeNode *token_node(const Token &token)
{
    if (token.type != T_VALUE)
        return nullptr;
    switch (token.kind) {
    case K_NUMBER: return ptree_number_node(token.number);
    case K_NAME: return ptree_name_node(token.name);
    case K_NODE: return token.node;
    case K_WORD: {
        // Made directly and not through ptree_name_node, so a circuit node called e or pi stays a
        // name inside v( ) and does not turn into a constant.
        PtreeNode *node = new_node(PT_NAME);
        node->text = ptree_strdup(token.name);
        return node;
    }
    default:
        StreamPrintf(ErrorStream, "Internal Error: bad token type\n");
        return nullptr;
    }
}

void free_names(Token *tokens, int count)
{
    for (int k = 0; k < count; k++)
        if (tokens[k].type == T_VALUE && (tokens[k].kind == K_NAME || tokens[k].kind == K_WORD))
            vtmem_free(&tokens[k].name);
}

PtreeNode *syntax_error()
{
    StreamPrintf(ErrorStream, "Syntax error.\n");
    return nullptr;
}

// Reduces the handle stack[start..top] to one node; `failed` is set without a message when a
// constructor already reported.
PtreeNode *reduce_handle(Token *stack, int start, int top, bool *failed)
{
    int length = top - start + 1;
    Token *h = stack + start;
    auto value = [](const Token &t) { return t.type == T_VALUE; };
    if (length == 1 && value(h[0]))
        return token_node(h[0]);
    if (length == 2 && (h[0].type == T_NOT || h[0].type == T_UMINUS) && value(h[1])) {
        PtreeNode *arg = token_node(h[1]);
        if (!arg)
            return nullptr;
        PtreeNode *node = ptree_make_node(h[0].type == T_NOT ? "~" : "-", arg);
        *failed = !node;
        return node;
    }
    // Parentheses get no node of their own, as the grouping already shows in the shape of the
    // tree.
    if (length == 3 && h[0].type == T_LPAREN && value(h[1]) && h[2].type == T_RPAREN)
        return token_node(h[1]);
    if (length == 4 && value(h[0]) && h[1].type == T_LPAREN && value(h[2]) && h[3].type == T_RPAREN) {
        // What stands before the parenthesis must be a plain name, since its text selects the
        // function. A null here leaves `failed` unset, so the parser reports a syntax error.
        if (h[0].kind != K_NAME)
            return nullptr;
        PtreeNode *arg = token_node(h[2]);
        if (!arg)
            return nullptr;
        PtreeNode *node = ptree_make_node(h[0].name, arg);
        *failed = !node;
        return node;
    }
    // A missing operand, as in "1+", leaves a handle of two tokens that fits none of these shapes
    // and ends at the null below.
    if (length == 3 && value(h[0]) && !value(h[1]) && value(h[2])) {
        PtreeNode *left = token_node(h[0]);
        PtreeNode *right = token_node(h[2]);
        if (!left || !right)
            return nullptr;
        PtreeNode *node = ptree_make_opnode(h[1].type, left, right);
        *failed = !node;
        return node;
    }
    return nullptr;
}

// The handle's name texts are copied into the nodes made of them and go afterwards.
PtreeNode *reduce(Token *stack, int start, int top, bool *failed)
{
    PtreeNode *node = reduce_handle(stack, start, top, failed);
    free_names(stack + start, top - start + 1);
    return node;
}

}  // namespace

// Gives zeroed memory that lives until ptree_free_blocks. The head links the block into
// tree_blocks and the caller gets the address just behind it, so that pointer must not be passed
// to vtmem_free.
void *ptree_alloc(size_t size)
{
    TreeBlock *block = (TreeBlock *)vtmem_calloc(1, sizeof(TreeBlock) + size);
    block->next = tree_blocks;
    tree_blocks = block;
    return block + 1;
}

// Every pointer that ptree_alloc gave is dead after this, including finished Ptree structures. The
// list head moves on before the block is freed, because the link lies inside the block.
void ptree_free_blocks()
{
    while (TreeBlock *block = tree_blocks) {
        tree_blocks = block->next;
        vtmem_free(&block);
    }
}

char *ptree_strdup(const char *text)
{
    size_t length = strlen(text);
    char *copy = (char *)ptree_alloc(length + 1);
    // The terminating zero is not copied; it is the last byte of the zeroed block.
    memcpy(copy, text, length);
    return copy;
}

const PtreeOpRow *ptree_find_op(int number)
{
    for (const PtreeOpRow &row : op_table)
        if (row.number == number)
            return &row;
    return nullptr;
}

const PtreeFuncRow *ptree_find_function(int number)
{
    for (const PtreeFuncRow &row : func_table)
        if (row.number == number)
            return &row;
    return nullptr;
}

PtreeNode *ptree_make_const(double value)
{
    PtreeNode *node = new_node(PT_CONSTANT);
    node->constant = value;
    return node;
}

PtreeNode *ptree_number_node(double value)
{
    return ptree_make_const(value);
}

// Tries the meanings of a bare name in order: special signal, the constants e and pi, plain name.
// A signal called e would therefore hide the constant. The lowered copy is compared with the
// signal names as they stand, so those must be in lower case; a plain name keeps its spelling.
PtreeNode *ptree_name_node(const char *name)
{
    std::string lowered = lower_copy(name);
    const SimulatorInterface *sim = inp_sim();
    for (int k = 0; k < sim->numSpecialSignals; k++) {
        if (lowered != sim->specialSignals[k])
            continue;
        // A signal used twice shares one variable index, so it gets one derivative tree.
        for (int v = 0; v < build.count; v++)
            if (build.kinds[v] == PT_VAR_SIGNAL && lowered == (const char *)build.values[v].sValue)
                return variable_node(v);
        ParmValue value{};
        value.sValue = ptree_strdup(lowered.c_str());
        return variable_node(add_variable(PT_VAR_SIGNAL, value));
    }
    if (lowered == "e")
        return ptree_make_const(2.718281828459045);
    if (lowered == "pi")
        return ptree_make_const(3.141592653589793);
    PtreeNode *node = new_node(PT_NAME);
    node->text = ptree_strdup(name);
    return node;
}

// Makes the node for a call or a unary operator. v and i give variables and are tested before
// func_table, so a table row with either name would not be reached. Failures are reported here,
// which is why reduce_handle sets `failed` when it gets a null.
PtreeNode *ptree_make_node(const char *name, PtreeNode *arg)
{
    std::string lowered = lower_copy(name);
    if (lowered == "v") {
        // v(3,1) becomes v(3) minus v(1), with a variable for each node, so a voltage difference
        // needs no variable kind of its own.
        if (arg->type == PT_COMMA) {
            PtreeNode *a = ptree_make_node("v", arg->left);
            PtreeNode *b = a ? ptree_make_node("v", arg->right) : nullptr;
            return b ? ptree_make_binop(PT_MINUS, a, b) : nullptr;
        }
        if (arg->type != PT_NAME && arg->type != PT_CONSTANT) {
            StreamPrintf(ErrorStream, "Error: badly formed node voltage\n");
            return nullptr;
        }
        char *nodeName = argument_name(arg);
        CircuitNode *node = nullptr;
        // The call is given the address of `node`, and the search below compares that pointer. A
        // second v(3) finds the first one's index as long as the same name yields the same node.
        inp_insert_term(build.ckt, &nodeName, build.tables, &node);
        for (int v = 0; v < build.count; v++)
            if (build.kinds[v] == PT_VAR_NODE && build.values[v].nValue == node)
                return variable_node(v);
        ParmValue value{};
        value.nValue = node;
        return variable_node(add_variable(PT_VAR_NODE, value));
    }
    if (lowered == "i") {
        if (arg->type != PT_NAME && arg->type != PT_CONSTANT) {
            StreamPrintf(ErrorStream, "Error: badly formed branch current\n");
            return nullptr;
        }
        char *sourceName = argument_name(arg);
        inp_insert_name(&sourceName, build.tables);
        // The match is by pointer and not by text, so it relies on inp_insert_name leaving one
        // shared pointer per name in sourceName.
        for (int v = 0; v < build.count; v++)
            if (build.kinds[v] == PT_VAR_CURRENT && build.values[v].uValue == sourceName)
                return variable_node(v);
        ParmValue value{};
        value.uValue = sourceName;
        return variable_node(add_variable(PT_VAR_CURRENT, value));
    }
    for (const PtreeFuncRow &row : func_table) {
        if (lowered == row.name) {
            PtreeNode *node = new_node(PT_FUNCTION);
            node->left = arg;
            node->text = row.name;
            node->funcNumber = row.number;
            node->routine = row.routine;
            return node;
        }
    }
    StreamPrintf(ErrorStream, "Error: no such function '%s'\n", name);
    return nullptr;
}

PtreeNode *ptree_make_opnode(int op, PtreeNode *left, PtreeNode *right)
{
    const PtreeOpRow *row = ptree_find_op(op);
    if (!row) {
        StreamPrintf(ErrorStream, "Internal Error: no such op num %d\n", op);
        return nullptr;
    }
    PtreeNode *node = new_node(op);
    node->text = row->text;
    // Null for the comma, which has a row in op_table so that the pair in v(a,b) can become a
    // node, but no routine to evaluate it.
    node->routine = row->routine;
    node->left = left;
    node->right = right;
    return node;
}

// A shift-reduce loop with one token of lookahead. In 2+3*4 the '*' meets '+' on the stack and is
// shifted; at the end 3*4 is reduced first and then 2 plus that node. The line is left where the
// lexer ended the expression. A null result means a message was printed.
PtreeNode *ptree_parse(char **line)
{
    ref_state = REF_NONE;  // a failed expression may have stopped inside a reference
    Token stack[STACK_SIZE];
    int top = 0;
    stack[0] = Token{};  // the end marker
    Token token = lex(line);
    // Names can sit in two places: on the stack above the end marker, and in the lookahead token,
    // which has not been shifted yet. Both are released.
    auto fail = [&](PtreeNode *result) {
        free_names(stack + 1, top);
        free_names(&token, 1);
        return result;
    };
    for (;;) {
        // With the lookahead at the end, one remaining token is the whole expression. None at all
        // means the text was empty, which counts as a syntax error.
        if (top <= 1 && token.type == T_END) {
            PtreeNode *node = top == 1 ? token_node(stack[1]) : nullptr;
            free_names(stack + 1, top);
            return node ? node : syntax_error();
        }
        // Values have no precedence, so the topmost operator decides. The search stops at the end
        // marker at the latest, as its type is not T_VALUE.
        int op = top;
        while (stack[op].type == T_VALUE)
            op--;
        // The row is the operator on the stack, the column the incoming token. '-' against '-'
        // reduces, so 5-3-1 is (5-3)-1; '^' against '^' shifts, so 2^3^2 is 2^(3^2). Unary minus
        // reduces before '^', so -2^2 is (-2)^2, whereas '~' lets arithmetic go first and ~a+b is
        // ~(a+b).
        int action = prec_table[stack[op].type][token.type];
        if (action == 2 || action == 3) {
            if (top >= STACK_SIZE - 1) {
                StreamPrintf(ErrorStream, "Error: stack overflow\n");
                return fail(nullptr);
            }
            // The stack entry takes over the token's name, and the lookahead is replaced at once,
            // so the name keeps a single owner.
            stack[++top] = token;
            token = lex(line);
            continue;
        }
        if (action == 4)
            return fail(syntax_error());

        // Walks back from operator to operator to the left end of the handle and stops where the
        // lower one had let the upper one be shifted. '(' against ')' is 3 and not 2, so both
        // parentheses fall into the same handle: in sin(x) the walk goes from ')' to '(' and stops
        // there.
        int current = stack[top].type == T_VALUE ? top - 1 : top;
        while (current > 0) {
            int lower = stack[current - 1].type == T_VALUE ? current - 2 : current - 1;
            if (lower < 0 || prec_table[stack[lower].type][stack[current].type] == 2)
                break;
            current = lower;
        }
        // An operand before the leftmost operator belongs to the handle too: the 3 in 3*4, or the
        // name in sin(x).
        int start = current > 0 && stack[current - 1].type == T_VALUE ? current - 1 : current;
        // Index 0 is the end marker and must stay in place, as the operator search above relies on
        // it.
        if (start < 1)
            return fail(syntax_error());
        int depth = 0;
        for (int k = start; k <= top; k++)
            depth = std::max(depth, stack[k].depth + 1);
        // A chain of 1000 additions reaches depth 1000 and is taken; one more is refused. The
        // handle has not been reduced yet, so `fail` still releases its names.
        if (depth > MAX_DEPTH) {
            StreamPrintf(ErrorStream, "Error: expression too complex: more than %d levels of operations\n",
                         MAX_DEPTH);
            return fail(nullptr);
        }
        bool failed = false;
        PtreeNode *node = reduce(stack, start, top, &failed);
        if (!node) {
            top = start - 1;  // the handle's names are gone
            return fail(failed ? nullptr : syntax_error());
        }
        top = start;
        stack[top] = Token{T_VALUE, K_NODE, 0.0, nullptr, node, depth};
    }
}

// Follows the branches down to constants and variables; a plain name reached on the way gives 0.
// So x+1 is refused when x is no special signal, while pi+1 passes because pi became a constant
// during parsing.
int ptree_check(PtreeNode *node)
{
    switch (node->type) {
    case PT_FUNCTION:
        return ptree_check(node->left);
    case PT_CONSTANT:
    case PT_VARIABLE:
        return 1;
    case PT_NAME:
        return 0;
    case PT_PLUS: case PT_MINUS: case PT_TIMES: case PT_DIVIDE: case PT_POWER: case PT_COMMA:
    case PT_GT: case PT_LT: case PT_AND: case PT_OR: case PT_TERN: case PT_COLON:
        if (node->left->text && !node->left->routine && node->right->text && !node->right->routine) {
            inp_intern_name(node->left->text);
            return 1;
        }
        return ptree_check(node->left) && ptree_check(node->right);
    default:
        StreamPrintf(ErrorStream, "Internal error: bad node type %d\n", node->type);
        return 0;
    }
}

// Leaves *result null when the parse or the check fails. The nodes made for a refused expression
// stay in tree memory until ptree_free_blocks.
void ptree_build(char **line, Ptree **result, SimCircuit *ckt, SymbolTables *tables)
{
    build = BuildState{};
    build.ckt = ckt;
    build.tables = tables;
    *result = nullptr;

    PtreeNode *tree = ptree_parse(line);
    if (!tree || !ptree_check(tree)) {
        ckt_release(build.kinds);
        ckt_release(build.values);
        return;
    }
    Ptree *made = (Ptree *)ptree_alloc(sizeof(Ptree));
    made->numVars = build.count;
    // The variable lists are copied into tree memory because the arrays of the build state are
    // released below. The extra entry keeps the size above zero for an expression without
    // variables.
    made->varTypes = (int32_t *)ptree_alloc(((size_t)build.count + 1) * sizeof(int32_t));
    made->vars = (ParmValue *)ptree_alloc(((size_t)build.count + 1) * sizeof(ParmValue));
    for (int v = 0; v < build.count; v++) {
        made->varTypes[v] = build.kinds[v];
        made->vars[v] = build.values[v];
    }
    ckt_release(build.kinds);
    ckt_release(build.values);
    made->eval = ptree_eval_derivs;
    made->tree = tree;
    // The derivatives refer to variables by index, so they can be made after the arrays are gone,
    // but build.count must stay valid until the loop ends.
    made->derivs = (PtreeNode **)ptree_alloc(((size_t)build.count + 1) * sizeof(PtreeNode *));
    for (int v = 0; v < build.count; v++)
        made->derivs[v] = ptree_differentiate(tree, v);
    build = BuildState{};
    *result = made;
}
