// Front-end variables: set, unset and shift, reading in the type the caller asks for, the
// value as words, "$" substitution, the parsing of "set" words and the variable listing.
#include "base/cpvariable.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpseams.h"
#include "base/ftnumber.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"

// Keeps the front-end variables in one linked list, newest first, which owns its records. A "set"
// command runs through cp_setparse and then cp_vset for each record; cp_vset and cp_remvar first
// call react_to_name, then cp_usrset, and its answer decides whether this list, the current
// circuit's option list or neither is changed. Reading goes from cp_varsubst through cp_varvalue,
// which finds the variable, to cp_varwl, which turns its value into words. Records, texts and word
// lists come from the vtmem heap, so each has one owner that must release it.
Variable *cp_variables = nullptr;

namespace {

// Callers rely on next and the value starting out empty: cp_setparse never sets next on the last
// element of a list, and cp_freevars follows it.
Variable *new_variable(const char *name, int type)
{
    Variable *var = static_cast<Variable *>(vtmem_malloc(sizeof(Variable)));
    var->name = name ? dup_string(name) : nullptr;
    var->type = static_cast<uint8_t>(type);
    return var;
}

// The type tells what the record owns, so it must match the value at this point. Lists are
// released through cp_freevars, which comes back here for nested ones.
void free_value(Variable *var)
{
    if (var->type == VAR_STRING)
        vtmem_free(&var->value.string);
    else if (var->type == VAR_LIST)
        cp_freevars(var->value.list);
    var->value.list = nullptr;
    var->value.real = 0.0;
}

// Elements of list values have no name and are passed over.
Variable *find_variable(Variable *list, const char *name)
{
    for (; list; list = list->next)
        if (list->name && std::strcmp(list->name, name) == 0)
            return list;
    return nullptr;
}

// Walks by the address of each link, so removing the first record updates the head without a
// special case. A record that is not in the list changes nothing.
void unlink_variable(Variable **head, Variable *var)
{
    for (Variable **at = head; *at; at = &(*at)->next) {
        if (*at == var) {
            *at = var->next;
            var->next = nullptr;
            return;
        }
    }
}

// Moves the value of from into to; from keeps its name and no value.
void move_value(Variable *to, Variable *from)
{
    // cp_getvar hands out a variable's own chain, and a caller may pass that chain back to
    // cp_vset. Freeing the old value would then destroy the new one, so the shared chain is kept.
    if (!(to->type == VAR_LIST && from->type == VAR_LIST && to->value.list == from->value.list))
        free_value(to);
    to->type = from->type;
    to->value = from->value;
    // As a number the source owns nothing, so a later cp_freevar on it cannot release the string
    // or list that has just moved.
    from->type = VAR_NUMBER;
    from->value.list = nullptr;
}

std::string cut(std::string text)
{
    if (text.size() > static_cast<size_t>(CP_MAXWORD))
        text.resize(CP_MAXWORD);
    return text;
}

std::string format_text(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Formats twice, first to measure and then to write. The first pass uses up args, which is why the
// second needs its own copy; a formatting error gives an empty string.
std::string format_text(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    return text;
}

WordList *single(const std::string &text)
{
    return cp_wlsingle(text.c_str());
}

// Switches of the interpreter itself that set and unset change before anything else.
void react_to_name(const Variable *var, bool set)
{
    const char *name = var->name;
    if (std::strcmp(name, "noglob") == 0) {
        cp_noglob = set;
    } else if (std::strcmp(name, "nonomatch") == 0) {
        cp_nonomatch = set;
    } else if (std::strcmp(name, "noclobber") == 0) {
        cp_noclobber = set;
    } else if (std::strcmp(name, "history") == 0 && set) {
        if (var->type == VAR_NUMBER) {
            cp_maxhistlength = var->value.number;
        } else if (var->type == VAR_REAL) {
            double r = var->value.real;
            cp_maxhistlength = r >= INT32_MAX ? INT32_MAX : (r <= INT32_MIN ? INT32_MIN : static_cast<int32_t>(r));
        }
    } else if (std::strcmp(name, "cpdebug") == 0) {
        ft_debug.cshpar = set;
        if (set)
            StreamPrintf(ErrorStream, "Warning: program not compiled with cshpar debug messages\n");
    }
}

// The caller owns the record. cp_freevar accepts null, so the result can be released without a
// test.
Variable *readonly_variable(const char *name)
{
    return cp_seams.readonlyVar ? cp_seams.readonlyVar(name) : nullptr;
}

// Gives the address of the head rather than the first option, so that cp_vset and cp_remvar can
// insert or unlink at the front.
Variable **circuit_options()
{
    return cp_seams.circuitOptions ? cp_seams.circuitOptions() : nullptr;
}

void out_text(const std::string &text)
{
    if (cp_seams.outText)
        cp_seams.outText(text.c_str());
    else
        StreamPuts(text.c_str(), OutputStream);
}

// Brackets and '-' count as part of the name, so "$x[2-3]" is taken whole and cp_varvalue splits
// it. The test for a zero character is needed because strchr also finds the terminator.
bool is_name_char(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x80 && std::isalnum(u)) || (c && std::strchr("$-_<#?@.()[]&", c));
}

// "[m]", "[m-n]" or "[m-]" (a leading '[' optional), 1-based; n 0 means the last word.
void parse_range(const char *text, int *low, int *high)
{
    if (*text == '[')
        text++;
    int m = 0;
    // The cap keeps the multiplication from overflowing and keeps a typed number from ever
    // equalling INT_MAX, which marks an open end.
    while (*text >= '0' && *text <= '9')
        m = std::min(m * 10 + (*text++ - '0'), 1000000);
    int n = m;
    if (*text == '-') {
        text++;
        n = 0;
        bool digits = false;
        while (*text >= '0' && *text <= '9') {
            n = std::min(n * 10 + (*text++ - '0'), 1000000);
            digits = true;
        }
        // "[2-]" leaves here with n at INT_MAX, while "[2-3]" has 3 and plain "2" has n equal to
        // m.
        if (!digits)
            n = INT_MAX;
    }
    // a missing or zero bound counts as the first word, not as the place before it
    *low = std::max(m, 1);
    *high = std::max(n, 1);
}

WordList *apply_range(WordList *words, const char *range)
{
    int low, high;
    parse_range(range, &low, &high);
    // With three words "[2-]" becomes 2 to 3, passed on as the zero-based 1 to 2. Taking the
    // larger of length and low keeps the bounds in order when the range starts past the end, as in
    // "[5-]".
    if (high == INT_MAX)
        high = std::max(cp_wllength(words), low);
    return cp_wlrange(words, low - 1, high - 1);
}

}  // namespace

// Releases this one record and its value but not what next points to; the caller must have
// unlinked it first.
void cp_freevar(Variable *var)
{
    if (!var)
        return;
    free_value(var);
    vtmem_free(&var->name);
    vtmem_free(&var);
}

void cp_freevars(Variable *chain)
{
    while (chain) {
        Variable *next = chain->next;
        cp_freevar(chain);
        chain = next;
    }
}

// The result is the new head and must be stored, since it differs from list when list is empty. No
// record is copied.
Variable *cp_varappend(Variable *list, Variable *more)
{
    if (!list)
        return more;
    Variable *last = list;
    while (last->next)
        last = last->next;
    last->next = more;
    return list;
}

// A string is copied, but the chain given for VAR_LIST is taken over: it ends up in a variable or
// is freed, so the caller must let go of it. Numbers and reals are read through value, which must
// not be null for them.
void cp_vset(const char *name, int type, const void *value)
{
    char *bare = cp_dequote(name ? name : "");
    // A boolean with a null or zero value means unset, so a recorded boolean is true.
    if (type == VAR_BOOL && !(value && *static_cast<const int *>(value))) {
        cp_remvar(bare);
        vtmem_free(&bare);
        return;
    }
    Variable *var = static_cast<Variable *>(vtmem_malloc(sizeof(Variable)));
    var->name = bare;
    var->type = static_cast<uint8_t>(type);
    switch (type) {
    case VAR_BOOL:
        var->value.boolean = 1;
        break;
    case VAR_NUMBER:
        var->value.number = *static_cast<const int *>(value);
        break;
    case VAR_REAL:
        var->value.real = *static_cast<const double *>(value);
        break;
    case VAR_STRING:
        var->value.string = dup_string(value ? static_cast<const char *>(value) : "");
        break;
    case VAR_LIST:
        var->value.list = static_cast<Variable *>(const_cast<void *>(value));
        break;
    default:
        StreamPrintf(ErrorStream, "cp_vset: Internal Error: bad variable type %d.\n", type);
        // Retyped so that cp_freevar looks for no string or list in a value that was never filled.
        var->type = VAR_NUMBER;
        cp_freevar(var);
        return;
    }

    react_to_name(var, true);
    // The record is changed only once cp_usrset has agreed, so that a refused or discarded
    // setting leaves an existing variable as it was.
    int answer = cp_usrset(var, 1);
    Variable *existing = find_variable(cp_variables, var->name);
    switch (answer) {
    case 1:
        // An existing record keeps its place and name and receives only the value; var is then an
        // empty shell to be freed.
        if (existing) {
            move_value(existing, var);
            cp_freevar(var);
        } else {
            var->next = cp_variables;
            cp_variables = var;
        }
        return;
    case 2:
        StreamPrintf(ErrorStream, "Error: %s is a read-only variable.\n", var->name);
        break;
    case 3:
    case 5:
        break;
    case 4: {
        // The name now belongs to the circuit, so the front-end record goes; otherwise it would
        // hide the option in cp_listvars and be found first by cp_varvalue.
        if (existing) {
            unlink_variable(&cp_variables, existing);
            cp_freevar(existing);
        }
        Variable **options = circuit_options();
        if (!options)
            break;
        Variable *option = find_variable(*options, var->name);
        if (option) {
            move_value(option, var);
            break;
        }
        var->next = *options;
        *options = var;
        // var now belongs to the option list. The paths that break instead reach the cp_freevar
        // below, which releases either an unused value or an emptied record.
        return;
    }
    default:
        StreamPrintf(ErrorStream, "cp_vset: Internal Error: bad US val %d\n", answer);
        break;
    }
    cp_freevar(var);
}

// Works on bare, a copy of the name, which stays valid after the record and its own name have been
// freed.
void cp_remvar(const char *name)
{
    char *bare = cp_dequote(name ? name : "");
    Variable *var = find_variable(cp_variables, bare);
    Variable temporary{};
    if (!var) {
        temporary.type = VAR_NUMBER;
        temporary.name = bare;
        var = &temporary;
    }
    react_to_name(var, false);
    int answer = cp_usrset(var, 0);
    switch (answer) {
    case 1:
        if (var != &temporary) {
            unlink_variable(&cp_variables, var);
            cp_freevar(var);
        }
        break;
    case 2:
        StreamPrintf(ErrorStream, "Error: %s is read-only.\n", bare);
        break;
    case 3:
    case 5:
        break;  // handled, or an option that no circuit holds
    case 4: {
        Variable **options = circuit_options();
        Variable *option = options ? find_variable(*options, bare) : nullptr;
        if (option) {
            unlink_variable(options, option);
            cp_freevar(option);
        }
        break;
    }
    default:
        StreamPrintf(ErrorStream, "cp_remvar: Internal Error: US val %d\n", answer);
        break;
    }
    vtmem_free(&bare);
}

// Returns 1 when the value was stored and 0 when the variable is missing, its type cannot be read
// as asked or size is too small. It searches cp_variables alone, not read-only variables or
// circuit options.
int cp_getvar(const char *name, int type, void *result, size_t size)
{
    Variable *var = name ? find_variable(cp_variables, name) : nullptr;
    if (!result)
        return 0;
    if (!var) {
        // Only a missing variable clears the flag; one that exists with another type returns 0 and
        // leaves result untouched.
        if (type == VAR_BOOL && size >= sizeof(int))
            *static_cast<int *>(result) = 0;
        return 0;
    }
    switch (type) {
    case VAR_BOOL:
        if (var->type != VAR_BOOL || size < sizeof(int))
            return 0;
        *static_cast<int *>(result) = 1;
        return 1;
    case VAR_NUMBER:
        if (size < sizeof(int))
            return 0;
        if (var->type == VAR_NUMBER) {
            *static_cast<int *>(result) = var->value.number;
        } else if (var->type == VAR_REAL) {
            // Clamped before the cast, which is undefined out of range; -2.7 gives -2 and a NaN
            // gives 0.
            double r = var->value.real;
            int n = 0;
            if (r >= static_cast<double>(INT_MAX))
                n = INT_MAX;
            else if (r <= static_cast<double>(INT_MIN))
                n = INT_MIN;
            else if (r == r)
                n = static_cast<int>(r);  // truncated toward zero
            *static_cast<int *>(result) = n;
        } else {
            return 0;
        }
        return 1;
    case VAR_REAL:
        if (size < sizeof(double))
            return 0;
        if (var->type == VAR_REAL)
            *static_cast<double *>(result) = var->value.real;
        else if (var->type == VAR_NUMBER)
            *static_cast<double *>(result) = var->value.number;
        else
            return 0;
        return 1;
    case VAR_STRING: {
        if (size < 1)
            return 0;
        char *out = static_cast<char *>(result);
        if (var->type == VAR_NUMBER) {
            std::snprintf(out, size, "%d", var->value.number);
        } else if (var->type == VAR_REAL) {
            std::snprintf(out, size, "%f", var->value.real);
        } else if (var->type == VAR_STRING) {
            const char *text = var->value.string ? var->value.string : "";
            // One quote is dropped at each end. A text that is a single quote is empty after the
            // first step, and the length test stops a second removal.
            if (*text == '"')
                text++;
            size_t length = std::strlen(text);
            if (length > 0 && text[length - 1] == '"')
                length--;
            // One byte is kept for the terminator: with size 4, a quoted hello is stored as "hel".
            length = std::min(length, size - 1);
            for (size_t i = 0; i < length; i++)
                out[i] = static_cast<char>(text[i] & 0x7f);
            out[length] = '\0';
        } else {
            return 0;
        }
        return 1;
    }
    // The caller receives the variable's own chain, not a copy. It must not free it, and the
    // pointer goes stale once the variable is set anew, shifted or removed.
    case VAR_LIST:
        if (var->type != VAR_LIST || size < sizeof(Variable *))
            return 0;
        *static_cast<Variable **>(result) = var->value.list;
        return 1;
    default:
        return 0;
    }
}

// The caller owns the words. An empty list gives null, just as a null var does.
WordList *cp_varwl(const Variable *var)
{
    if (!var)
        return nullptr;
    switch (var->type) {
    case VAR_BOOL:
        return cp_wlsingle(var->value.boolean ? "true" : "false");
    case VAR_NUMBER:
        return single(format_text("%d", var->value.number));
    // %G keeps six significant digits, so 1234567 becomes 1.23457E+06.
    case VAR_REAL:
        return single(format_text("%G", var->value.real));
    case VAR_STRING: {
        char *bare = cp_dequote(var->value.string ? var->value.string : "");
        WordList *word = single(cut(bare));
        vtmem_free(&bare);
        return word;
    }
    // Nested lists are flattened, since each element's words are appended to one list.
    case VAR_LIST: {
        WordList *words = nullptr;
        for (const Variable *element = var->value.list; element; element = element->next)
            words = cp_wlappend(words, cp_varwl(element));
        return words;
    }
    default:
        StreamPrintf(ErrorStream, "cp_varwl: Internal Error: bad variable type %d\n", var->type);
        return nullptr;
    }
}

// Takes the text after the "$" and returns new words, or null when there is no value. Variables
// are looked up first, then the read-only ones, then the environment.
WordList *cp_varvalue(const char *text)
{
    std::string full;
    for (const char *c = text ? text : ""; *c; c++)
        full.push_back(static_cast<char>(*c & 0x7f));
    // "x[2-3]" splits into the name "x" and the range "[2-3]".
    size_t bracket = full.find('[');
    std::string name = full.substr(0, bracket);
    std::string range = bracket == std::string::npos ? std::string() : full.substr(bracket);

    // A lone "$" stands for itself.
    if (name.empty())
        return cp_wlsingle("$");
    switch (name[0]) {
    case '#': {
        std::string rest = name.substr(1);
        Variable *var = find_variable(cp_variables, rest.c_str());
        Variable *computed = var ? nullptr : readonly_variable(rest.c_str());
        if (!var)
            var = computed;
        if (!var) {
            StreamPrintf(ErrorStream, "Error: %s: no such variable.\n", rest.c_str());
            return nullptr;
        }
        // A list counts its elements, a boolean counts 0 and any other type counts 1.
        int count = 1;
        if (var->type == VAR_LIST) {
            count = 0;
            for (Variable *e = var->value.list; e; e = e->next)
                count++;
        } else if (var->type == VAR_BOOL) {
            count = 0;
        }
        // Only a computed record is freed; one found in cp_variables still belongs to the list,
        // and computed is null then.
        cp_freevar(computed);
        return single(format_text("%d", count));
    }
    case '$':
        return cp_wlsingle("Process ID not available\n");
    case '<':
        StreamPrintf(ErrorStream, "Conole input not supported\n");
        return cp_wlsingle("");
    case '?': {
        std::string rest = name.substr(1);
        // Answers "1" or "0" and prints no error; the environment is not consulted.
        bool exists = find_variable(cp_variables, rest.c_str()) != nullptr;
        if (!exists) {
            Variable *computed = readonly_variable(rest.c_str());
            exists = computed != nullptr;
            cp_freevar(computed);
        }
        return cp_wlsingle(exists ? "1" : "0");
    }
    default:
        break;
    }

    Variable *var = find_variable(cp_variables, name.c_str());
    // With argv as ( a b c ), "$2" has no variable of its own, so the range becomes "2" and the
    // result is b. The digits replace any range that was written.
    if (!var && name[0] >= '0' && name[0] <= '9') {
        var = find_variable(cp_variables, "argv");
        if (var)
            range = name;  // $1 is the first element of argv
    }
    if (!var) {
        // The full text is passed, brackets included, and the words that come back are not cut by
        // apply_range.
        Variable *computed = readonly_variable(full.c_str());
        if (computed) {
            WordList *words = cp_varwl(computed);
            cp_freevar(computed);
            return words;
        }
        if (const char *env = std::getenv(name.c_str()))
            return cp_wlsingle(env);
        StreamPrintf(ErrorStream, "Error: %s: no such variable.\n", name.c_str());
        return nullptr;
    }
    WordList *words = cp_varwl(var);
    if (!range.empty())
        words = apply_range(words, range.c_str());
    return words;
}

// Takes over the list and returns its new head, which may differ. With x as ( 1 2 ), "pre$x/post"
// becomes "pre1" and "2/post". On failure the whole list is freed and null returned, so the caller
// must drop its old pointer either way.
WordList *cp_varsubst(WordList *list)
{
    WordList *head = list;
    for (WordList *node = list; node; node = node->next) {
        size_t from = 0;
        while (node->word) {
            const char *word = node->word;
            const char *dollar = std::strchr(word + from, '$');
            if (!dollar)
                break;
            size_t at = static_cast<size_t>(dollar - word);
            // Prefix and suffix are copied now because word belongs to node, which is replaced
            // below.
            std::string prefix = cut(std::string(word, at));
            size_t end = at + 1;
            // '$' is itself a name character, so "$$" reaches cp_varvalue as "$".
            while (word[end] && is_name_char(word[end]))
                end++;
            std::string name(word + at + 1, end - at - 1);
            std::string suffix = cut(std::string(word + end));

            WordList *value = cp_varvalue(name.c_str());
            if (!prefix.empty()) {
                if (value) {
                    std::string joined = cut(prefix + (value->word ? value->word : ""));
                    vtmem_free(&value->word);
                    value->word = dup_string(joined.c_str());
                } else {
                    // A missing value after a prefix is not fatal: the prefix stays as the word.
                    // Without a prefix there is nothing to put in place and the substitution
                    // fails.
                    value = single(prefix);
                }
            }
            if (!value) {
                cp_wlfree(head);
                return nullptr;
            }
            WordList *last = value;
            while (last->next)
                last = last->next;
            std::string lastWord = last->word ? last->word : "";
            // Measured before the suffix is attached, so scanning resumes exactly at the suffix.
            // The cut may shorten the word, hence the minimum below.
            size_t after = lastWord.size();
            std::string withSuffix = cut(lastWord + suffix);
            vtmem_free(&last->word);
            last->word = dup_string(withSuffix.c_str());
            after = std::min(after, withSuffix.size());

            // Must be noted before the splice, after which node is no longer used.
            bool wasHead = node == head;
            cp_wlsplice(node, value);
            if (wasHead)
                head = value;
            // Moving to the last inserted word skips the earlier ones and leaves only the suffix
            // and the following words to scan.
            node = last;
            from = after;  // inserted text is not scanned again
        }
    }
    return head;
}

void cp_expandplot(WordList *node)
{
    if (!node || !node->word)
        return;
    const char *word = node->word;
    size_t length = std::strlen(word);
    // Eight characters is the length of "expand()", the shortest form; the test also makes the
    // subtraction below valid.
    if (length < 8 || std::strncmp(word, "expand(", 7) != 0 || word[length - 1] != ')')
        return;
    const char *type = cp_seams.plotTypeName ? cp_seams.plotTypeName() : nullptr;
    if (!type)
        return;
    // With plot type "tran", "expand(v1)" has 10 characters, so 2 are taken and the word becomes
    // "tran.v1"; "expand()" becomes "tran".
    std::string inner(word + 7, length - 8);
    std::string text = type;
    if (!inner.empty())
        text += "." + inner;
    if (text.size() > 255)
        text.resize(255);
    vtmem_free(&node->word);
    node->word = dup_string(text.c_str());
}

// Accepts "x", "x=5", "x= 5", "x =5" and "x = 5", with "(" as a word of its own to open a list.
// Records are pushed at the front, so the chain runs in reverse order of the words. The caller
// owns it; null means either no words or an error.
Variable *cp_setparse(WordList *words)
{
    Variable *result = nullptr;
    // Frees everything parsed so far, so one bad form keeps com_set from setting any part of the
    // command.
    auto fail = [&result]() -> Variable * {
        cp_freevars(result);
        return nullptr;
    };
    auto word_of = [](const WordList *node) { return node && node->word ? node->word : ""; };

    for (WordList *node = words; node;) {
        char *bare = cp_dequote(word_of(node));
        std::string w = bare;
        vtmem_free(&bare);
        WordList *next = node->next;
        bool nextBeginsEq = next && word_of(next)[0] == '=';
        size_t eq = w.find('=');

        if (!nextBeginsEq && eq == std::string::npos) {
            Variable *var = new_variable(w.c_str(), VAR_BOOL);
            var->value.boolean = 1;
            var->next = result;
            result = var;
            node = next;
            continue;
        }

        std::string name = w;
        std::string value;
        WordList *after = nullptr;
        if (next && std::strcmp(word_of(next), "=") == 0) {
            WordList *valueNode = next->next;
            if (!valueNode) {
                StreamPrintf(ErrorStream, "Error: bad set form.\n");
                return fail();
            }
            cp_expandplot(valueNode);
            value = word_of(valueNode);
            after = valueNode->next;
        } else if (nextBeginsEq) {
            value = next->word + 1;  // the word begins with '='
            after = next->next;
        } else {
            name = w.substr(0, eq);
            value = w.substr(eq + 1);
            after = next;
            // In "x= 5" the value is the next word, and both words are consumed.
            if (value.empty()) {
                if (!next) {
                    StreamPrintf(ErrorStream, "Error:  %s equals what?.\n", name.c_str());
                    return fail();
                }
                value = word_of(next);
                after = next->next;
            }
        }

        Variable *var = new_variable(name.c_str(), VAR_STRING);
        if (value == "(") {
            var->type = VAR_LIST;
            Variable *tail = nullptr;
            // Only the parenthesis that brings depth to 0 ends the list; inner ones are kept as
            // elements, so "( a ( b ) c )" gives five.
            int depth = 1;
            WordList *element = after;
            for (; element; element = element->next) {
                const char *text = word_of(element);
                if (std::strcmp(text, "(") == 0)
                    depth++;
                else if (std::strcmp(text, ")") == 0 && --depth == 0)
                    break;
                char *cursor = const_cast<char *>(text);
                // Anything numparse accepts is stored as a real, so "5" is VAR_REAL here and
                // cp_varwl prints it as 5 again.
                double *number = numparse(&cursor, 1);
                Variable *item = new_variable(nullptr, number ? VAR_REAL : VAR_STRING);
                if (number)
                    item->value.real = *number;
                else
                    item->value.string = dup_string(text);
                if (tail)
                    tail->next = item;
                else
                    var->value.list = item;
                tail = item;
            }
            // The words ran out before the closing parenthesis. var is not yet in result, so it
            // has to be freed separately.
            if (!element) {
                cp_freevar(var);
                StreamPrintf(ErrorStream, "Error: bad set form.\n");
                return fail();
            }
            after = element->next;
        } else {
            char *cursor = const_cast<char *>(value.c_str());
            double *number = numparse(&cursor, 1);
            if (number) {
                var->type = VAR_REAL;
                var->value.real = *number;
            } else {
                var->value.string = dup_string(value.c_str());
            }
        }
        var->next = result;
        result = var;
        node = after;
    }
    return result;
}

void cp_listvars()
{
    struct Entry {
        const Variable *var;
        char mark;
    };
    // Entries only point at records owned elsewhere, so none of the three lists may change until
    // the printing is done.
    std::vector<Entry> entries;
    for (const Variable *v = cp_variables; v; v = v->next)
        entries.push_back({v, ' '});
    Variable *readonly = cp_seams.listReadonly ? cp_seams.listReadonly() : nullptr;
    for (const Variable *v = readonly; v; v = v->next)
        entries.push_back({v, '*'});
    Variable **options = circuit_options();
    for (const Variable *v = options ? *options : nullptr; v; v = v->next)
        entries.push_back({v, '+'});
    // For equal names the mark decides: ' ' sorts before '*' and '*' before '+' in ASCII. The loop
    // below prints the first of each name, so a user's variable hides a read-only one or an
    // option.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        int order = std::strcmp(a.var->name ? a.var->name : "", b.var->name ? b.var->name : "");
        return order != 0 ? order < 0 : a.mark < b.mark;
    });

    if (cp_seams.outInit)
        cp_seams.outInit();
    const char *previous = nullptr;
    for (const Entry &e : entries) {
        const char *name = e.var->name ? e.var->name : "";
        if (previous && std::strcmp(previous, name) == 0)
            continue;
        previous = name;
        if (e.var->type == VAR_BOOL) {
            out_text(format_text("%c %s\n", e.mark, name));
            continue;
        }
        WordList *words = cp_varwl(e.var);
        char *value = cp_wltostring(words);
        cp_stripword(value);
        cp_wlfree(words);
        if (e.var->type == VAR_LIST)
            out_text(format_text("%c %s\t( %s )\n", e.mark, name, value));
        else
            out_text(format_text("%c %s\t%s\n", e.mark, name, value));
        vtmem_free(&value);
    }
    // Freed last, because the entries and previous point into these records.
    cp_freevars(readonly);
}

void com_set(WordList *args)
{
    if (!args) {
        cp_listvars();
        return;
    }
    // The whole command is parsed before the first variable is set.
    Variable *chain = cp_setparse(args);
    for (Variable *var = chain; var; var = var->next) {
        switch (var->type) {
        case VAR_BOOL: {
            // Must be nonzero, or cp_vset would treat the call as an unset.
            int on = 1;
            cp_vset(var->name, VAR_BOOL, &on);
            break;
        }
        case VAR_NUMBER:
            cp_vset(var->name, VAR_NUMBER, &var->value.number);
            break;
        case VAR_REAL:
            cp_vset(var->name, VAR_REAL, &var->value.real);
            break;
        case VAR_STRING:
            cp_vset(var->name, VAR_STRING, var->value.string);
            break;
        case VAR_LIST:
            cp_vset(var->name, VAR_LIST, var->value.list);
            // Without this, cp_freevars below would free a chain that cp_vset has already taken.
            var->value.list = nullptr;  // taken over
            break;
        default:
            break;
        }
    }
    cp_freevars(chain);
}

void com_unset(WordList *args)
{
    if (args && args->word && std::strcmp(args->word, "*") == 0) {
        // The names are copied first because cp_remvar unlinks and frees records, which would
        // break a walk along the list itself.
        std::vector<std::string> names;
        for (const Variable *v = cp_variables; v; v = v->next)
            names.push_back(v->name ? v->name : "");
        for (const std::string &name : names)
            cp_remvar(name.c_str());
    }
    for (; args; args = args->next)
        if (args->word)
            cp_remvar(args->word);
}

// Drops elements from the front of a list variable, by default one from argv: ( a b c ) shifted by
// 2 leaves ( c ).
void com_shift(WordList *args)
{
    const char *name = args && args->word ? args->word : "argv";
    int count = 1;
    if (args && args->next && args->next->word)
        count = scan_int(args->next->word);
    Variable *var = find_variable(cp_variables, name);
    if (!var) {
        StreamPrintf(ErrorStream, "Error: %s: no such variable\n", name);
        return;
    }
    if (var->type != VAR_LIST) {
        StreamPrintf(ErrorStream, "Error: %s not of type list\n", name);
        return;
    }
    int length = 0;
    for (Variable *e = var->value.list; e; e = e->next)
        length++;
    // Checked before anything is removed, so a list that is too short stays whole.
    if (length < count) {
        StreamPrintf(ErrorStream, "Error: variable %s not long enough\n", name);
        return;
    }
    for (int i = 0; i < count; i++) {
        Variable *first = var->value.list;
        // The head moves on before the element is freed, so the variable never points at released
        // memory.
        var->value.list = first->next;
        first->next = nullptr;
        cp_freevar(first);
    }
}
