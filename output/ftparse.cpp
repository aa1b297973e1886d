// Expression parser: the function and operator tables, the lexer, the operator-precedence parser,
// the node builders and the check that every named leaf found its vector.
#include "output/ftparse.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/ftnumber.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"

// Turns a list of command words into a chain of parse trees, one for each expression found.
// ft_parsewords joins the words into one text and calls ft_exprparse until that text is used up.
// ft_exprparse shifts the tokens of lex onto a stack, and reduce folds them into nodes as the
// ACTION table dictates. All rounds share one Lexer, so the place where one expression ends is
// where the next begins. Vectors are looked up while a tree is built; a name without one gets an
// empty placeholder that checkvalid can report later.
ParseSeams ft_parse_seams = {};

// mkfnode searches this with the name in lower case, so entries must be lower case too, and the
// nameless last entry ends the search.
const MathFunction ft_funcs[] = {
    {"mag", cx_mag, nullptr},
    {"magnitude", cx_mag, nullptr},
    {"ph", cx_ph, nullptr},
    {"phase", cx_ph, nullptr},
    {"j", cx_j, nullptr},
    {"real", cx_real, nullptr},
    {"re", cx_real, nullptr},
    {"imag", cx_imag, nullptr},
    {"im", cx_imag, nullptr},
    {"db", cx_db, nullptr},
    {"log", cx_log, nullptr},
    {"log10", cx_log, nullptr},
    {"ln", cx_ln, nullptr},
    {"exp", cx_exp, nullptr},
    {"abs", cx_mag, nullptr},
    {"sqrt", cx_sqrt, nullptr},
    {"sin", cx_sin, nullptr},
    {"cos", cx_cos, nullptr},
    {"tan", cx_tan, nullptr},
    {"atan", cx_atan, nullptr},
    {"norm", cx_norm, nullptr},
    {"rnd", cx_rnd, nullptr},
    {"pos", cx_pos, nullptr},
    {"mean", cx_mean, nullptr},
    {"vector", cx_vector, nullptr},
    {"unitvec", cx_unitvec, nullptr},
    {"length", cx_length, nullptr},
    {"interpolate", nullptr, cx_interpolate},
    {"deriv", nullptr, cx_deriv},
    {"v", nullptr, nullptr},  // no routine: the evaluator looks the vector up itself
    {nullptr, nullptr, nullptr},
};

const MathFunction ft_func_minus = {"minus", cx_minus, nullptr};
const MathFunction ft_func_not = {"not", cx_not, nullptr};

// mkbnode finds an entry by its number, not its position, so the rows may stand in any order.
// Number 0 can end the search because 0 is T_END, which is no operator.
const MathOperator ft_ops[] = {
    {1, "+", 2, op_plus},
    {2, "-", 2, op_minus},
    {3, "*", 2, op_times},
    {4, "%", 2, op_mod},
    {5, "/", 2, op_divide},
    {10, ",", 2, op_comma},
    {6, "^", 2, op_power},
    {12, "=", 2, op_eq},
    {13, ">", 2, op_gt},
    {14, "<", 2, op_lt},
    {15, ">=", 2, op_ge},
    {16, "<=", 2, op_le},
    {17, "<>", 2, op_ne},
    {18, "&", 2, op_and},
    {19, "|", 2, op_or},
    {21, "[", 2, op_ind},
    {22, "[[", 2, op_range},
    {0, nullptr, 0, nullptr},
};

const MathOperator ft_uops[] = {
    {7, "-", 1, op_uminus},
    {20, "~", 1, op_not},
    {0, nullptr, 0, nullptr},
};

namespace {

// Token codes; an operator's code is its number in the operator tables.
enum : int {
    T_END = 0,
    T_PLUS = 1,
    T_MINUS = 2,
    T_TIMES = 3,
    T_MOD = 4,
    T_DIVIDE = 5,
    T_POWER = 6,
    T_UMINUS = 7,
    T_LPAREN = 8,
    T_RPAREN = 9,
    T_COMMA = 10,
    T_VALUE = 11,
    T_EQ = 12,
    T_GT = 13,
    T_LT = 14,
    T_GE = 15,
    T_LE = 16,
    T_NE = 17,
    T_AND = 18,
    T_OR = 19,
    T_NOT = 20,
    T_INDX = 21,
    T_RANGE = 22,
    T_COUNT = 23,
};

// What a T_VALUE token carries: nothing, a number, the owned text of a name, or the owned node of
// a part already reduced. Only V_STRING can be the name in a call.
enum : int { V_NONE = 0, V_NUMBER = 1, V_STRING = 2, V_NODE = 3 };

// Copied by value, with plain pointers and no destructor: the holder must pass the contents on or
// call free_token, and two live copies would free the same text twice.
struct Token {
    int code = T_END;
    int kind = V_NONE;
    double number = 0.0;
    char *text = nullptr;      // owned, for a name
    ParseNode *node = nullptr;  // owned, for a reduced value
};

// The lexer's state lives with one call of ft_parsewords, so that parsing can nest.
struct Lexer {
    char *cursor;
    int lastCode;
    int lastKind;
    bool implicitParen;  // "[" and "[[" are always followed by a "("
};

// Rows: the topmost terminal of the stack; columns: the incoming token.
// 1 reduce, 2 shift, 3 shift the matching ")", 4 error.
const unsigned char ACTION[T_COUNT][T_COUNT] = {
    //        end + - * % / ^ u- ( ) , v = > < >= <= <> & | ~ [ [[
    /* end */ {4, 2, 2, 2, 2, 2, 2, 2, 2, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
    /* +   */ {1, 1, 1, 2, 2, 2, 2, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* -   */ {1, 1, 1, 2, 2, 2, 2, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* *   */ {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* %   */ {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* /   */ {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* ^   */ {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* u-  */ {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* (   */ {4, 2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
    /* )   */ {1, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    /* ,   */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* val */ {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    /* =   */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2},
    /* >   */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2},
    /* <   */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2},
    /* >=  */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2},
    /* <=  */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2},
    /* <>  */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2},
    /* &   */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 2, 2, 2},
    /* |   */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2},
    /* ~   */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* [   */ {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2},
    /* [[  */ {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

const char NAME_DELIMITERS[] = " \t%()-^+*,/|&<>~=";
// Counts the end marker too, so at most 199 tokens can wait on the stack before the parser refuses
// the expression.
const int STACK_SIZE = 200;
const int FUNCTION_NAME_MAX = 511;

bool is_delimiter(char c) { return c != '\0' && std::strchr(NAME_DELIMITERS, c) != nullptr; }

char *copy_range(const char *from, const char *to)
{
    size_t n = size_t(to - from);
    char *s = static_cast<char *>(vtmem_malloc(n + 1));
    std::memcpy(s, from, n);
    s[n] = '\0';
    return s;
}

// The word operators, recognised only when a delimiter or the end of the text follows them.
int word_operator(const char *s, int *length)
{
    struct Word {
        const char *text;
        int code;
    };
    static const Word words[] = {{"gt", T_GT}, {"lt", T_LT}, {"ge", T_GE}, {"le", T_LE}, {"ne", T_NE},
                                 {"eq", T_EQ}, {"or", T_OR}, {"and", T_AND}, {"not", T_NOT}};
    for (const Word &w : words) {
        size_t n = std::strlen(w.text);
        // The test on the following character keeps a name such as "order" whole: it starts with
        // "or", but the d after that is no delimiter. Case counts, so GT is not an operator.
        if (std::strncmp(s, w.text, n) == 0 && (s[n] == '\0' || is_delimiter(s[n]))) {
            *length = int(n);
            return w.code;
        }
    }
    return -1;
}

// Reads one token and records it, since the meaning of the next one depends on it. A token that
// cannot follow a value, such as a second name, comes back as T_END with the cursor left on it.
// That ends the current expression, and the next call reads the same place again as the start of a
// new one.
Token lex(Lexer &lx)
{
    Token t;
    // An index is an operator with a bracketed operand: v[3] is read as v, [, (, 3, ). The ( is
    // made up here, and the ] arrives as T_RPAREN.
    if (lx.implicitParen) {
        lx.implicitParen = false;
        t.code = T_LPAREN;
    } else {
        char *s = lx.cursor;
        while (*s == ' ' || *s == '\t')
            s++;
        bool afterValue = lx.lastCode == T_VALUE || lx.lastCode == T_RPAREN;
        int length = 0;
        switch (*s) {
        case '\0':
            t.code = T_END;
            break;
        case '%': t.code = T_MOD; s++; break;
        case '&': t.code = T_AND; s++; break;
        case ')': t.code = T_RPAREN; s++; break;
        case '*': t.code = T_TIMES; s++; break;
        case '+': t.code = T_PLUS; s++; break;
        case ',': t.code = T_COMMA; s++; break;
        case '/': t.code = T_DIVIDE; s++; break;
        case '=': t.code = T_EQ; s++; break;
        case '^': t.code = T_POWER; s++; break;
        case '|': t.code = T_OR; s++; break;
        case '~': t.code = T_NOT; s++; break;
        case '-':
            // The words a and -b therefore make one expression, a minus b, and not two. At the
            // start of an expression lastCode is T_END, so the sign is unary there.
            t.code = afterValue ? T_MINUS : T_UMINUS;
            s++;
            break;
        case '<':
        case '>':
            if (s[1] == '=') {
                t.code = *s == '<' ? T_LE : T_GE;
                s += 2;
            } else if (s[0] == '<' && s[1] == '>') {
                t.code = T_NE;
                s += 2;
            } else {
                t.code = *s == '<' ? T_LT : T_GT;
                s++;
            }
            break;
        case '[':
            t.code = s[1] == '[' ? T_RANGE : T_INDX;
            s += s[1] == '[' ? 2 : 1;
            lx.implicitParen = true;
            break;
        case ']':
            t.code = T_RPAREN;
            s += s[1] == ']' ? 2 : 1;
            break;
        case '(':
            // "(" right after a number or ")" starts the next expression.
            if ((lx.lastCode == T_VALUE && lx.lastKind == V_NUMBER) || lx.lastCode == T_RPAREN) {
                t.code = T_END;
            } else {
                // Blanks do not matter here: after a name the bracket opens a call, so the words a
                // and (b) are parsed as a(b).
                t.code = T_LPAREN;
                s++;
            }
            break;
        case '"':
            if (afterValue) {
                t.code = T_END;
            } else {
                char *start = ++s;
                while (*s && *s != '"')
                    s++;
                t.code = T_VALUE;
                t.kind = V_STRING;
                t.text = copy_range(start, s);
                if (*s == '"')
                    s++;
            }
            break;
        default: {
            // numparse moves the pointer it is given, so it gets a copy. After a value s stays in
            // front of the number, which then opens the next expression.
            char *p = s;
            int code;
            if (double *number = numparse(&p, 0)) {
                if (afterValue) {
                    t.code = T_END;
                } else {
                    t.code = T_VALUE;
                    t.kind = V_NUMBER;
                    t.number = *number;
                    s = p;
                    if (ft_debug.parser)
                        StreamPrintf(ErrorStream, "lexer: double %G\n", t.number);
                }
            } else if ((code = word_operator(s, &length)) >= 0) {
                t.code = code;
                s += length;
            } else if (afterValue) {
                t.code = T_END;
            } else {
                char *start = s;
                // In a name such as @m1[id] the square brackets belong to the name, whereas v[1]
                // must stop at the bracket so that it can be read as an index.
                bool device = *s == '@';
                while (*s && !is_delimiter(*s) && (device || (*s != '[' && *s != ']')))
                    s++;
                t.code = T_VALUE;
                t.kind = V_STRING;
                t.text = copy_range(start, s);
                if (ft_debug.parser)
                    StreamPrintf(ErrorStream, "lexer: string %s\n", t.text);
            }
            break;
        }
        }
        lx.cursor = s;
    }
    // T_END is recorded as well: it wipes out the value before it, so the token that ended one
    // expression is accepted as the start of the next.
    lx.lastCode = t.code;
    lx.lastKind = t.kind;
    if (ft_debug.parser)
        StreamPrintf(ErrorStream, "lexer: token %d\n", t.code);
    return t;
}

void free_token(Token &t)
{
    vtmem_free(&t.text);
    ft_freetree(t.node);
    t.node = nullptr;
}

// Only value tokens make nodes: a number, a name, or a node reduced before. Takes the token's
// contents over.
ParseNode *mktoknode(Token &t)
{
    if (t.code != T_VALUE)
        return nullptr;
    ParseNode *p = nullptr;
    if (t.kind == V_NUMBER) {
        p = mknnode(t.number);
    } else if (t.kind == V_STRING) {
        p = mksnode(t.text);
        vtmem_free(&t.text);
    } else if (t.kind == V_NODE) {
        p = t.node;
        t.node = nullptr;
    }
    return p;
}

// Relies on the order of the token codes: 1 to 6, 10, 12 to 19, 21 and 22 are binary, which leaves
// out the unary 7 and 20. A code added inside a range would count as binary.
bool is_binary_operator(int code)
{
    return (code >= T_PLUS && code <= T_POWER) || code == T_COMMA || (code >= T_EQ && code <= T_OR) ||
           code == T_INDX || code == T_RANGE;
}

// Reduces the handle at the top of the stack to one value token. false after a message.
bool reduce(std::vector<Token> &stack)
{
    auto terminal_below = [&](int from) {
        for (int i = from; i >= 0; i--)
            if (stack[size_t(i)].code != T_VALUE)
                return i;
        return -1;
    };
    int top = int(stack.size()) - 1;
    int t = terminal_below(top);
    // Walks down the terminals until the table says shift between two neighbours; the handle
    // begins above that point. With 1+2*3 stacked, the pair + and * gives 2, so the walk stops at
    // * and only 2*3 is folded. A closing bracket reaches its opening one because that pair gives
    // 3.
    for (;;) {
        int u = terminal_below(t - 1);
        if (u < 0 || ACTION[stack[size_t(u)].code][stack[size_t(t)].code] == 2)
            break;
        t = u;
    }
    int start = t;
    // The walk passes over values, so a left operand or the name before a call's bracket is added
    // here. Index 0 is the end marker and stays out.
    if (start > 1 && stack[size_t(start - 1)].code == T_VALUE)
        start--;

    Token *h = &stack[size_t(start)];
    int n = top - start + 1;
    ParseNode *result = nullptr;
    bool ok = true;
    // The handle must match one of these shapes exactly. For the input 1+ it is a value and an
    // operator with nothing to the right, which fits none and is a syntax error.
    if (n == 1 && h[0].code == T_VALUE) {
        result = mktoknode(h[0]);
    } else if (n == 2 && (h[0].code == T_UMINUS || h[0].code == T_NOT) && h[1].code == T_VALUE) {
        result = mkunode(h[0].code, mktoknode(h[1]));
    } else if (n == 3 && h[0].code == T_LPAREN && h[1].code == T_VALUE && h[2].code == T_RPAREN) {
        result = mktoknode(h[1]);
    } else if (n == 3 && h[0].code == T_VALUE && is_binary_operator(h[1].code) && h[2].code == T_VALUE) {
        ParseNode *left = mktoknode(h[0]);
        ParseNode *right = mktoknode(h[2]);
        result = mkbnode(h[1].code, left, right);
    } else if (n == 4 && h[0].code == T_VALUE && h[0].kind == V_STRING && h[1].code == T_LPAREN &&
               h[2].code == T_VALUE && h[3].code == T_RPAREN) {
        char *name = h[0].text;
        h[0].text = nullptr;
        result = mkfnode(name, mktoknode(h[2]));
        vtmem_free(&name);
    } else if (n == 3 && h[0].code == T_VALUE && h[0].kind == V_STRING && h[1].code == T_LPAREN &&
               h[2].code == T_RPAREN) {
        // a call without arguments, such as a user function g()
        char *name = h[0].text;
        h[0].text = nullptr;
        result = mkfnode(name, nullptr);
        vtmem_free(&name);
    } else {
        StreamPrintf(ErrorStream, "Syntax error.\n");
        ok = false;
    }
    // Nodes already handed over were cleared from their tokens, so this frees only what no tree
    // took, as on a syntax error.
    for (int i = start; i <= top; i++)
        free_token(stack[size_t(i)]);
    stack.resize(size_t(start));
    if (!ok || !result)
        return false;
    Token value;
    value.code = T_VALUE;
    value.kind = V_NODE;
    value.node = result;
    stack.push_back(value);
    return true;
}

// One expression at the lexer's cursor, or none after a message.
ParseNode *ft_exprparse(Lexer &lx)
{
    std::vector<Token> stack;
    stack.reserve(STACK_SIZE);
    stack.push_back(Token{});  // the end marker
    ParseNode *result = nullptr;
    bool failed = false;
    Token next = lex(lx);
    for (;;) {
        if (stack.size() <= 2 && next.code == T_END) {
            if (stack.size() == 2)
                result = mktoknode(stack[1]);
            if (!result)
                StreamPrintf(ErrorStream, "Syntax error.\n");
            break;
        }
        int t = int(stack.size()) - 1;
        // Values are passed over because precedence is decided between operators and brackets. The
        // end marker at index 0 is no value, so the search stops there at the latest.
        while (stack[size_t(t)].code == T_VALUE)
            t--;
        // With 1+2 stacked, an incoming * meets row + and gets 2, so it is shifted and binds
        // first; with 1*2 stacked, an incoming + meets row * and gets 1, so the product is folded
        // first. Row ^ shifts another ^, which groups 2^3^2 as 2^(3^2), while row u- reduces on ^,
        // which groups -2^2 as (-2)^2.
        int action = ACTION[stack[size_t(t)].code][next.code];
        if (action == 2 || action == 3) {
            if (int(stack.size()) - 1 >= STACK_SIZE - 1) {
                StreamPrintf(ErrorStream, "Error: stack overflow\n");
                failed = true;
                break;
            }
            // The stack takes over what next owned, and next is overwritten at once. A token still
            // in next when the loop ends was never pushed, so it is freed apart from the stack.
            stack.push_back(next);
            next = lex(lx);
        } else if (action == 1) {
            if (!reduce(stack)) {
                failed = true;
                break;
            }
        } else {
            StreamPrintf(ErrorStream, "Syntax error.\n");
            failed = true;
            break;
        }
    }
    free_token(next);
    for (Token &t : stack)
        free_token(t);
    if (failed) {
        ft_freetree(result);
        return nullptr;
    }
    return result;
}

bool is_leaf(const ParseNode *p) { return p && p->value && !p->function && !p->oper; }

// Judges a leaf by its vector's length, as mksnode gives an unknown name a vector of length 0. An
// empty leaf named list is let through. Only the head of a vector chain is examined, and the right
// operand is skipped once the left has failed, so one tree gives one message at most.
int check_node(ParseNode *p)
{
    if (!p)
        return 1;
    if (p->value) {
        DataVector *v = p->value;
        if (v->length == 0 && std::strcmp(v->name ? v->name : "", "list") != 0) {
            if (std::strcmp(v->name ? v->name : "", "all") == 0)
                StreamPrintf(ErrorStream, "Error: %s: no matching vectors.\n", v->name);
            else
                StreamPrintf(ErrorStream, "Error: %s: no such vector.\n", v->name ? v->name : "");
            return 0;
        }
        return 1;
    }
    if (p->function)
        return check_node(p->left);
    if (p->oper) {
        if (p->oper->arity == 1)
            return check_node(p->left);
        return check_node(p->left) && check_node(p->right);
    }
    StreamPrintf(ErrorStream, "checkvalid: Internal Error: bad node\n");
    return 1;
}

ParseNode *new_node()
{
    // The zeroed memory matters: is_leaf and check_node tell what a node is from which pointers
    // are set, and ft_freetree stops at the null ones.
    return static_cast<ParseNode *>(vtmem_calloc(1, sizeof(ParseNode)));
}

}  // namespace

double ft_pow10(int n)
{
    double p = 1.0;
    for (int i = 0; i < n; i++)
        p *= 10.0;
    return p;
}

char *ft_splitbrackets(const char *text)
{
    size_t extra = 0, n = std::strlen(text);
    // Written as i + 1 < n because n is unsigned and n - 1 would wrap for an empty text. Each hit
    // costs one byte: a[1][2] has 7 characters and gets 9 bytes, with one blank and the
    // terminator.
    for (size_t i = 0; i + 1 < n; i++)
        if (text[i] == ']' && text[i + 1] == '[')
            extra++;
    char *out = static_cast<char *>(vtmem_malloc(n + extra + 1));
    char *o = out;
    for (size_t i = 0; i < n; i++) {
        *o++ = text[i];
        if (text[i] == ']' && text[i + 1] == '[')
            *o++ = ' ';
    }
    *o = '\0';
    return out;
}

// "> =" and "< =" become " >=" and " <="; "! =" becomes " <>", which the lexer reads as the
// not-equal operator wherever it stands.
void ft_normops(char *text)
{
    for (char *s = text; s[0]; s++) {
        if ((s[0] == '>' || s[0] == '<' || s[0] == '!') && s[1] == ' ' && s[2] == '=') {
            char c = s[0];
            // The blank moves to the front, so "a > = 3" becomes "a  >= 3". The length stays the
            // same because ft_parsewords has already noted where each word starts.
            s[0] = ' ';
            if (c == '!') {
                s[1] = '<';
                s[2] = '>';
            } else {
                s[1] = c;
                s[2] = '=';
            }
            s += 2;
        }
    }
}

// The leaf holds a one-point real vector that keeps the full value, whatever its name: 2.7 is
// named 2, and 3e9, too large for an int, is named 3E+09.
ParseNode *mknnode(double value)
{
    char name[64];
    // A whole-number name by truncation where that fits an int, otherwise %G.
    if (value < 2147483647.0 && value > -2147483649.0)
        std::snprintf(name, sizeof name, "%d", int(value));
    else
        std::snprintf(name, sizeof name, "%G", value);
    DataVector *v = vec_alloc(name, SV_NOTYPE, VF_REAL, 1);
    v->realData[0] = value;
    vec_new(v);
    ParseNode *p = new_node();
    p->value = v;
    return p;
}

// Copies each vector that vec_get chains under the name and links the copies in the same order, so
// the node has a chain of its own. An unknown name is no error here: its empty vector waits for
// checkvalid, and it still carries the name mkfnode needs to look up i(vin) when vin itself is no
// vector.
ParseNode *mksnode(const char *name)
{
    ParseNode *p = new_node();
    DataVector *head = nullptr, *tail = nullptr;
    for (DataVector *v = vec_get(name); v; v = v->chain) {
        DataVector *c = vec_copy(v);
        vec_new(c);
        if (tail)
            tail->chain = c;
        else
            head = c;
        tail = c;
    }
    if (!head) {
        head = vec_alloc(name, SV_NOTYPE, VF_REAL, 0);
        vec_new(head);
    }
    p->value = head;
    return p;
}

// Takes both operands over: they end in the node or are freed. A missing operand gives none
// without a message; an unknown number is reported.
ParseNode *mkbnode(int number, ParseNode *left, ParseNode *right)
{
    const MathOperator *op = ft_ops;
    while (op->number && op->number != number)
        op++;
    if (!op->number || !left || !right) {
        if (!op->number)
            StreamPrintf(ErrorStream, "mkbnode: Internal Error: no such op num %d\n", number);
        ft_freetree(left);
        ft_freetree(right);
        return nullptr;
    }
    ParseNode *p = new_node();
    p->oper = op;
    p->left = left;
    p->right = right;
    return p;
}

ParseNode *mkunode(int number, ParseNode *operand)
{
    const MathOperator *op = ft_uops;
    while (op->number && op->number != number)
        op++;
    if (!op->number || !operand) {
        if (!op->number)
            StreamPrintf(ErrorStream, "mkunode: Internal Error: no such op num %d\n", number);
        ft_freetree(operand);
        return nullptr;
    }
    ParseNode *p = new_node();
    p->oper = op;
    p->left = operand;
    return p;
}

// Takes the argument over: it ends in the new node, or is freed.
ParseNode *mkfnode(const char *name, ParseNode *argument)
{
    char lowered[FUNCTION_NAME_MAX + 1];
    // Only this copy, for the built-in table, is lowered and cut to 511 characters. User functions
    // and the f(x) vector lookup get the name as typed.
    std::snprintf(lowered, sizeof lowered, "%s", name);
    for (char *c = lowered; *c; c++)
        if (*c >= 'A' && *c <= 'Z')
            *c = char(*c - 'A' + 'a');
    const MathFunction *f = ft_funcs;
    while (f->name && std::strcmp(f->name, lowered) != 0)
        f++;
    if (!f->name) {
        if (ft_parse_seams.udfSubst) {
            // Reached only when the table has no such name, so a user function cannot replace a
            // built-in one. The argument is still ours after the expansion, hence the free.
            if (ParseNode *p = ft_parse_seams.udfSubst(name, argument)) {
                ft_freetree(argument);
                return p;
            }
        }
        if (argument && is_leaf(argument)) {
            // A vector literally named f(x), such as a current i(vin).
            std::string text = std::string(name) + "(" + (argument->value->name ? argument->value->name : "") + ")";
            if (vec_get(text.c_str())) {
                ft_freetree(argument);
                return mksnode(text.c_str());
            }
            StreamPrintf(ErrorStream, "Error: no such function as %s.\n", name);
        } else {
            StreamPrintf(ErrorStream, "Error: no function as %s with that arity.\n", name);
        }
        ft_freetree(argument);
        return nullptr;
    }
    if (!argument) {
        // every built-in function takes one argument
        StreamPrintf(ErrorStream, "Error: no function as %s with that arity.\n", name);
        return nullptr;
    }
    ParseNode *p = new_node();
    p->function = f;
    p->left = argument;
    return p;
}

void ft_freetree(ParseNode *tree)
{
    // The chain is walked in a loop and the operands by recursion, so the call depth follows the
    // nesting of an expression and not the number of expressions.
    while (tree) {
        ParseNode *next = tree->next;
        ft_freetree(tree->left);
        ft_freetree(tree->right);
        vtmem_free(&tree->name);
        vtmem_free(&tree);
        tree = next;
    }
}

int checkvalid(ParseNode *chain)
{
    for (ParseNode *p = chain; p; p = p->next)
        if (!check_node(p))
            return 0;
    return 1;
}

ParseNode *ft_parsewords(WordList *words, int check)
{
    if (!words) {
        StreamPrintf(ErrorStream, "Warning: NULL arithmetic expression\n");
        return nullptr;
    }
    // The alias step receives this list and returns the one to use, so it gets a copy and the
    // caller's words stay out of its hands.
    WordList *copy = cp_wlcopy(words);
    if (ft_parse_seams.valiasSubst)
        copy = ft_parse_seams.valiasSubst(copy);

    // The caller's words name the trees; each word's place in the joined text tells which tree
    // it belongs to. Splitting "][" inside each word keeps those places right.
    std::vector<const char *> names;
    for (WordList *w = words; w; w = w->next)
        names.push_back(w->word ? w->word : "");
    std::vector<size_t> starts;
    std::string joined;
    for (WordList *w = copy; w; w = w->next) {
        if (w != copy)
            joined += ' ';
        starts.push_back(joined.size());
        char *split = ft_splitbrackets(w->word ? w->word : "");
        joined += split;
        vtmem_free(&split);
    }
    // Aliases have changed the number of words, so the caller's words no longer pair with the
    // offsets and the expanded ones name the trees. These pointers reach into copy, which must
    // therefore live until the loop below has duplicated the names.
    if (starts.size() != names.size()) {
        names.clear();
        for (WordList *w = copy; w; w = w->next)
            names.push_back(w->word ? w->word : "");
    }
    char *text = dup_string(joined.c_str());
    ft_normops(text);

    Lexer lx{text, T_END, V_NONE, false};
    ParseNode *head = nullptr, *tail = nullptr;
    bool ok = true;
    for (;;) {
        while (*lx.cursor == ' ' || *lx.cursor == '\t')
            lx.cursor++;
        if (!*lx.cursor)
            break;
        size_t from = size_t(lx.cursor - text);
        ParseNode *tree = ft_exprparse(lx);
        if (!tree) {
            ok = false;
            break;
        }
        size_t to = size_t(lx.cursor - text);
        std::string name;
        for (size_t i = 0; i < starts.size() && i < names.size(); i++) {
            // The words a and b give the text "a b" with starts 0 and 2: the first tree covers 0
            // up to but not including 2 and is named a, the second begins at 2 and is named b. The
            // words a, + and b fall into one range and give "a + b".
            if (starts[i] >= from && starts[i] < to) {
                if (!name.empty())
                    name += ' ';
                name += names[i];
            }
        }
        bool named = false;
        for (size_t i = 0; i < starts.size(); i++)
            named = named || (starts[i] >= from && starts[i] < to);
        // No word begins inside the second half of the single word (a)(b), so that tree has
        // nothing to be named after and the whole parse fails. The test on to and from also stops
        // the loop if a round consumed nothing.
        if (!named || to == from) {
            StreamPrintf(ErrorStream, "Error, Syntax error using \"%s\".\n",
                         tail && tail->name ? tail->name : "");
            ft_freetree(tree);
            ok = false;
            break;
        }
        tree->name = dup_string(name.c_str());
        if (tail)
            tail->next = tree;
        else
            head = tree;
        tail = tree;
    }
    vtmem_free(&text);
    cp_wlfree(copy);
    if (ok && check && !checkvalid(head))
        ok = false;
    // One failure discards the trees finished earlier as well, so the caller gets the full chain
    // or nothing.
    if (!ok) {
        ft_freetree(head);
        return nullptr;
    }
    return head;
}
