// User-defined calculator functions: the definitions, their listing in infix form, and the
// expansion of a call into a copy of the body with the actual arguments in place of the formals.
#include <cstring>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/ftparse.h"
#include "output/vecdefs.h"

namespace {

// Stores calculator functions as parse trees and expands calls to them. com_function joins the
// words up to the first closing parenthesis into a head, parses what follows as the body and links
// the result into udf_list, where ft_udfsubst finds it by name and argument count and trcopy
// builds the expanded tree. A formal stands in a body as an empty vector bearing its name, which
// copy_vectors plants and trcopy looks for. A stored body owns its leaf vectors, so free_body has
// to run before ft_freetree takes the nodes.
struct UserFunction {
    std::string name;
    std::vector<std::string> formals;
    int arity;
    ParseNode *body;  // its leaves hold private vectors, out of every plot
    UserFunction *next;
};

UserFunction *udf_list = nullptr;  // newest first

bool is_leaf(const ParseNode *p)
{
    return p && p->value && !p->function && !p->oper;
}

bool is_comma(const ParseNode *p)
{
    // Arguments are strung on two-operand "," nodes, so this test drives both the argument count
    // in ft_udfsubst and the walk in ft_udfarg.
    return p && p->oper && p->oper->arity == 2 && p->oper->text && !std::strcmp(p->oper->text, ",");
}

// A copy that belongs to the definition: no plot, no scale, never collected.
DataVector *private_copy(DataVector *v)
{
    DataVector *c = vec_copy(v);
    c->plot = nullptr;
    c->scale = nullptr;
    c->next = c->chain = nullptr;
    return c;
}

void free_private(DataVector *v)
{
    if (!v)
        return;
    vtmem_free(&v->name);
    vtmem_free(&v->realData);
    vtmem_free(&v->complexData);
    vtmem_free(&v->colourName);
    vtmem_free(&v);
}

// Every leaf of a body gets its own vector: the parse-time ones are temporaries of the plot,
// which the next command's collection frees, and a body keeps the values of its definition.
// A leaf named like a formal is that formal even when a vector of the name exists now.
void copy_vectors(ParseNode *tree, const std::vector<std::string> &formals)
{
    if (!tree)
        return;
    if (is_leaf(tree)) {
        const char *name = tree->value->name ? tree->value->name : "";
        bool formal = false;
        for (const std::string &f : formals)
            formal = formal || f == name;
        // The zero length marks the leaf as a formal for trcopy.
        tree->value = formal ? vec_alloc(name, SV_NOTYPE, VF_REAL, 0) : private_copy(tree->value);
        tree->value->plot = nullptr;
        return;
    }
    copy_vectors(tree->left, formals);
    copy_vectors(tree->right, formals);
}

void free_body(ParseNode *tree)
{
    if (!tree)
        return;
    if (is_leaf(tree)) {
        free_private(tree->value);
        // Cleared so that the ft_freetree that follows does not meet a vector that is already
        // gone.
        tree->value = nullptr;
    }
    free_body(tree->left);
    free_body(tree->right);
}

// Does not unlink the record, so a caller takes it out of the list or saves its next pointer
// first.
void free_function(UserFunction *f)
{
    free_body(f->body);
    ft_freetree(f->body);
    delete f;
}

ParseNode *new_node()
{
    // Zeroed memory lets the builders set just the fields they need: a node given a value alone
    // already passes is_leaf.
    return static_cast<ParseNode *>(vtmem_calloc(1, sizeof(ParseNode)));
}

// A temporary of the current plot with the private vector's values, for one expansion.
ParseNode *leaf_for(DataVector *v)
{
    DataVector *c = vec_copy(v);
    c->plot = nullptr;
    vec_new(c);
    ParseNode *p = new_node();
    p->value = c;
    return p;
}

// An independent copy of a call's argument subtree: its leaves keep the caller's vectors.
ParseNode *copy_tree(const ParseNode *tree)
{
    // A formal used twice in a body gets two separate node trees, so no node ends up with two
    // parents.
    if (!tree)
        return nullptr;
    ParseNode *p = new_node();
    p->value = tree->value;
    p->function = tree->function;
    p->oper = tree->oper;
    p->left = copy_tree(tree->left);
    p->right = copy_tree(tree->right);
    return p;
}

// The k-th actual argument (from 1) along the right-leaning chain of "," nodes.
const ParseNode *ft_udfarg(int k, const ParseNode *arguments)
{
    const ParseNode *p = arguments;
    // For the arguments a,b,c the chain is a , (b , c). With k = 2 one step reaches (b , c), whose
    // left side is b; with k = 3 two steps reach c, which is no "," node and is returned itself.
    // Asking for k = 4 meets c inside the loop and gives null.
    for (int i = 1; i < k; i++) {
        if (!is_comma(p))
            return nullptr;
        p = p->right;
    }
    return is_comma(p) ? p->left : p;
}

// Builds the copy from the leaves up. A missing operand makes the whole expansion null instead of
// leaving a hole in the tree.
ParseNode *trcopy(const ParseNode *tree, const UserFunction *f, const ParseNode *arguments)
{
    if (!tree)
        return nullptr;
    if (is_leaf(tree)) {
        DataVector *v = tree->value;
        // An empty vector named "list" is copied as it stands, even when a formal has that name.
        if (v->length == 0 && v->name && std::strcmp(v->name, "list") != 0) {
            for (size_t k = 0; k < f->formals.size(); k++) {
                if (f->formals[k] == v->name) {
                    const ParseNode *actual = ft_udfarg(int(k) + 1, arguments);
                    return actual ? copy_tree(actual) : nullptr;
                }
            }
        }
        return leaf_for(v);
    }
    if (!tree->function && !tree->oper) {
        StreamPrintf(ErrorStream, "trcopy: Internal Error: bad parse node\n");
        return nullptr;
    }
    ParseNode *left = trcopy(tree->left, f, arguments);
    // Functions and one-operand operators carry their operand on the left, so a right side is
    // copied just for operators that take two.
    ParseNode *right = tree->oper && tree->oper->arity == 2 ? trcopy(tree->right, f, arguments) : nullptr;
    // One side may be complete when the other failed; it is released here because nothing else
    // points to it.
    if (!left || (tree->oper && tree->oper->arity == 2 && !right)) {
        ft_freetree(left);
        ft_freetree(right);
        return nullptr;
    }
    ParseNode *p = new_node();
    p->function = tree->function;
    p->oper = tree->oper;
    p->left = left;
    p->right = right;
    return p;
}

// Parenthesises each operand instead of weighing precedence: the tree of a+b*c comes out as
// "(a)+((b)*(c))", and sin of x as "sin (x)".
void print_tree(const ParseNode *tree, std::string &out)
{
    if (!tree) {
        out += "<something strange>";
    } else if (is_leaf(tree)) {
        out += tree->value->name ? tree->value->name : "";
    } else if (tree->function) {
        out += std::string(tree->function->name) + " (";
        print_tree(tree->left, out);
        out += ")";
    } else if (tree->oper && tree->oper->arity == 2) {
        out += "(";
        print_tree(tree->left, out);
        out += std::string(")") + tree->oper->text + "(";
        print_tree(tree->right, out);
        out += ")";
    } else if (tree->oper) {
        out += std::string(tree->oper->text) + "(";
        print_tree(tree->left, out);
        out += ")";
    } else {
        out += "<something strange>";
    }
}

void ft_udfshow(const UserFunction *f)
{
    std::string line = f->name + " (";
    for (size_t i = 0; i < f->formals.size(); i++)
        line += (i ? ", " : "") + f->formals[i];
    line += ") = ";
    print_tree(f->body, line);
    StreamPrintf(OutputStream, "%s\n", line.c_str());
}

bool is_predefined(const std::string &name)
{
    // The table ends with an entry whose name is null.
    for (const MathFunction *f = ft_funcs; f->name; f++)
        if (name == f->name)
            return true;
    return false;
}

}  // namespace

void ft_printtree(const ParseNode *tree, FILE *stream)
{
    std::string out;
    print_tree(tree, out);
    StreamPrintf(stream, "%s", out.c_str());
}

void ft_udfprint(const char *name)
{
    // A null or empty name selects every definition. "f(x)" is cut to "f", which shows f in each
    // of its arities.
    std::string wanted = name ? name : "";
    wanted = wanted.substr(0, wanted.find('('));
    for (const UserFunction *f = udf_list; f; f = f->next)
        if (wanted.empty() || f->name == wanted)
            ft_udfshow(f);
}

void com_function(WordList *args)
{
    if (!args) {
        ft_udfprint(nullptr);
        return;
    }
    // The head is joined without blanks, so the words "f(a," and "b)" give "f(a,b)". A word such
    // as "f(x)x*2" is split after the ")": "f(x)" ends the head and "x*2" starts the body.
    std::string head;
    WordList *body = nullptr;
    bool closed = false;
    std::string rest;
    WordList *w = args;
    for (; w; w = w->next) {
        const char *word = w->word ? w->word : "";
        const char *close = std::strchr(word, ')');
        if (!close) {
            head += word;
            continue;
        }
        head.append(word, size_t(close - word) + 1);
        rest = close + 1;
        closed = true;
        // Steps past the closing word, so that w stands at the first word belonging wholly to the
        // body.
        w = w->next;
        break;
    }
    if (closed) {
        if (!rest.empty())
            body = cp_wlsingle(rest.c_str());
        body = cp_wlappend(body, cp_wlcopy(w));
    }
    if (!closed && head.find('(') != std::string::npos) {
        // an unfinished head defines nothing, and is no name to show either
        StreamPrintf(ErrorStream, "Error: missing ) in function %s.\n", head.c_str());
        return;
    }
    // A bare name, or a head with nothing after it, asks for a listing and not for a definition.
    if (!closed || !body) {
        cp_wlfree(body);
        ft_udfprint(head.c_str());
        return;
    }
    std::string name = head.substr(0, head.find_first_of(" \t("));
    if (is_predefined(name)) {
        StreamPrintf(ErrorStream, "Error: %s is a predefined function.\n", name.c_str());
        cp_wlfree(body);
        return;
    }
    ParseNode *tree = ft_parsewords(body, 0);
    cp_wlfree(body);
    if (!tree)
        return;
    // Just the first expression becomes the body. The link is cut as well, or a later ft_freetree
    // of the body could reach the freed ones.
    ft_freetree(tree->next);
    tree->next = nullptr;

    // the formals: the parts between "(" "," and ")"
    std::vector<std::string> formals;
    size_t open = head.find('(');
    std::string inside = open == std::string::npos ? "" : head.substr(open + 1);
    inside = inside.substr(0, inside.find(')'));
    int arity = 0;
    // "f()" has no formals and arity 0; without this test the empty text would count as one
    // formal.
    if (open != std::string::npos && head[open + 1] != ')') {
        size_t start = 0;
        while (true) {
            size_t comma = inside.find(',', start);
            std::string formal = inside.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            // On a part made of blanks both searches fail: the first erase then clears the string
            // and the second, with npos + 1 wrapping to 0, is harmless. The part still counts
            // towards the arity.
            formal.erase(0, formal.find_first_not_of(" \t"));
            formal.erase(formal.find_last_not_of(" \t") + 1);
            formals.push_back(formal);
            arity++;
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    // Has to come before the tree is stored, since free_body later frees the leaf vectors as the
    // body's own.
    copy_vectors(tree, formals);
    // only the very same name and arity is replaced
    UserFunction *f = udf_list;
    while (f && !(f->name == name && f->arity == arity))
        f = f->next;
    if (f) {
        // A redefinition reuses the record and its place in the list, so just the old body goes.
        free_body(f->body);
        ft_freetree(f->body);
    } else {
        f = new UserFunction{name, {}, 0, nullptr, udf_list};
        udf_list = f;
    }
    f->formals = formals;
    f->arity = arity;
    f->body = tree;
    cp_addkword(KW_FUNCTIONS, name.c_str());
}

void com_functionundef(WordList *args)
{
    if (!args)
        return;
    // Only the first character of the first word is looked at, so "*" followed by anything clears
    // the list too.
    if (args->word && args->word[0] == '*') {
        while (udf_list) {
            UserFunction *next = udf_list->next;
            free_function(udf_list);
            udf_list = next;
        }
        return;
    }
    for (WordList *w = args; w; w = w->next) {
        if (!w->word)
            continue;
        // Holding the address of the link lets the head be removed like any other record. After a
        // removal link stays put, so the successor is tested too and every arity of the name goes.
        for (UserFunction **link = &udf_list; *link;) {
            if ((*link)->name == w->word) {
                UserFunction *gone = *link;
                *link = gone->next;
                free_function(gone);
                // The word is used here because the record and its name have just been freed.
                cp_remkword(KW_FUNCTIONS, w->word);
            } else {
                link = &(*link)->next;
            }
        }
    }
}

ParseNode *ft_udfsubst(const char *name, ParseNode *argument)
{
    if (!name)
        return nullptr;
    int count = 0;
    // No argument counts as 0, a single expression as 1, and a , (b , c) with its two commas as 3.
    if (argument) {
        count = 1;
        for (const ParseNode *p = argument; is_comma(p); p = p->right)
            count++;
    }
    const UserFunction *seen = nullptr;
    for (const UserFunction *f = udf_list; f; f = f->next) {
        if (f->name != name)
            continue;
        if (f->arity == count)
            return trcopy(f->body, f, argument);
        // The search goes on, because another record of this name may have the right arity. The
        // warning then reports the arity of the last one passed.
        seen = f;
    }
    // An unknown name gives null without a message.
    if (seen)
        StreamPrintf(ErrorStream, "Warning: the user-defined function %s has %d args\n", name, seen->arity);
    return nullptr;
}
