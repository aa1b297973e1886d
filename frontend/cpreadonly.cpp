// The read-only variables: "$&name" (a vector's values), the current plot's own variables and
// its name, title, date and type, the list of plots, and the current circuit's options.
#include <cstring>

#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "frontend/cpcsh.h"
#include "input/inpckt.h"
#include "output/vecdefs.h"

namespace {

// Builds fresh Variable records for names that a user can read. cp_readonlyvar resolves one name:
// a leading & goes to the vectors, then come the current plot's own options, its fixed names such
// as curplot, and last the options of the current circuit. cp_listreadonly gathers the plot's part
// into one chain and hands out the circuit's options separately. Strings are duplicated and lists
// are copied element by element, so the result does not hang on the plot's or circuit's own
// strings and lists.
Variable *new_var(const char *name, int type)
{
    auto *var = static_cast<Variable *>(vtmem_calloc(1, sizeof(Variable)));
    var->name = name ? dup_string(name) : nullptr;
    var->type = static_cast<uint8_t>(type);
    return var;
}

Variable *string_var(const char *name, const char *text)
{
    Variable *var = new_var(name, VAR_STRING);
    var->value.string = dup_string(text ? text : "");
    return var;
}

// A list is copied by recursion, its elements without names. The tail pointer keeps the element
// order and makes an empty list come out as null.
Variable *copy_var(const Variable *from, const char *name)
{
    Variable *var = new_var(name, from->type);
    switch (from->type) {
    case VAR_STRING:
        var->value.string = dup_string(from->value.string ? from->value.string : "");
        break;
    case VAR_LIST: {
        Variable **tail = &var->value.list;
        for (const Variable *e = from->value.list; e; e = e->next) {
            *tail = copy_var(e, nullptr);
            tail = &(*tail)->next;
        }
        break;
    }
    default:
        var->value = from->value;
        break;
    }
    return var;
}

// The type names of all plots, the last of the plot list first.
Variable *plots_var()
{
    Variable *var = new_var("plots", VAR_LIST);
    for (const Plot *p = plot_list; p; p = p->next) {
        Variable *element = string_var(nullptr, p->typeName);
        element->next = var->value.list;
        var->value.list = element;
    }
    return var;
}

Variable *vector_var(const char *name)
{
    // The leading & is skipped for the lookup, but the variable keeps the name with it.
    DataVector *v = vec_get(name + 1);
    if (!v)
        return nullptr;
    if (v->chain)
        StreamPrintf(ErrorStream, "Warning: only one vector may be accessed with the $& notation.\n");
    auto value_at = [v](int i) {
        if (isreal(v))
            return v->realData ? v->realData[i] : 0.0;
        return v->complexData ? v->complexData[i].real : 0.0;
    };
    // A vector of one value becomes a plain real; another length gives a list, empty for length 0.
    // Complex values lose their imaginary part.
    if (v->length == 1) {
        Variable *var = new_var(name, VAR_REAL);
        var->value.real = value_at(0);
        return var;
    }
    Variable *var = new_var(name, VAR_LIST);
    Variable **tail = &var->value.list;
    for (int i = 0; i < v->length; i++) {
        Variable *element = new_var(nullptr, VAR_REAL);
        element->value.real = value_at(i);
        *tail = element;
        tail = &element->next;
    }
    return var;
}

const Variable *find(const Variable *chain, const char *name)
{
    for (; chain; chain = chain->next)
        if (chain->name && std::strcmp(chain->name, name) == 0)
            return chain;
    return nullptr;
}

}  // namespace

Variable *cp_readonlyvar(const char *name)
{
    if (!name)
        return nullptr;
    if (name[0] == '&')
        return vector_var(name);
    if (plot_cur) {
        // The plot's options come before the fixed names, so an option called curplot would hide
        // the built-in one.
        if (const Variable *own = find(plot_cur->options, name))
            return copy_var(own, name);
        if (std::strcmp(name, "curplotname") == 0)
            return string_var(name, plot_cur->name);
        if (std::strcmp(name, "curplottitle") == 0)
            return string_var(name, plot_cur->title);
        if (std::strcmp(name, "curplotdate") == 0)
            return string_var(name, plot_cur->date);
        if (std::strcmp(name, "curplot") == 0)
            return string_var(name, plot_cur->typeName);
        if (std::strcmp(name, "plots") == 0)
            return plots_var();
    }
    if (ft_curckt)
        if (const Variable *option = find(ft_curckt->optionVars, name))
            return copy_var(option, name);
    return nullptr;
}

// The two results differ in ownership: the returned chain is newly built, while *options points at
// the circuit's own list and must not be freed by the caller. Without a current plot only *options
// is filled in.
Variable *cp_listreadonly(Variable **options)
{
    if (options)
        *options = ft_curckt ? ft_curckt->optionVars : nullptr;
    if (!plot_cur)
        return nullptr;
    Variable *head = nullptr;
    Variable **tail = &head;
    auto add = [&tail](Variable *var) {
        *tail = var;
        // tail points into the variable just added, so the next add links behind it.
        tail = &var->next;
    };
    add(string_var("curplotdate", plot_cur->date));
    add(string_var("curplotname", plot_cur->name));
    add(string_var("curplottitle", plot_cur->title));
    add(string_var("curplot", plot_cur->typeName));
    add(plots_var());
    for (const Variable *v = plot_cur->options; v; v = v->next)
        add(copy_var(v, v->name));
    return head;
}
