// Vector lookup by name: plot selectors, "all", case fallbacks, v(x) and i(x) forms, "@" parameters.
#include "output/vecdefs.h"

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/outhooks.h"
#include "output/outsim.h"

Variable *(*g_if_devparmvars)(SimCircuit *ckt, char **device, const char *param, int index) = nullptr;

// A vector already linked into another chain is handed out as a temporary copy, so that
// chains never share records.
static DataVector *hand_out(DataVector *v)
{
    if (!v->chain)
        return v;
    DataVector *nv = vec_copy(v);
    vec_new(nv);
    return nv;
}

// The plot's first permanent vector of that name. Builds with checks compare the plot's names
// with a walk of its list, so that a change of the list the names missed shows at once.
static DataVector *first_named(Plot *plot, const char *name)
{
    DataVector *found = plot_names_first(plot, name);
#ifndef NDEBUG
    DataVector *walked = nullptr;
    for (DataVector *v = plot->vectors; v && !walked; v = v->next)
        if ((v->flags & VF_PERMANENT) && equal_nocase(v->name, name))
            walked = v;
    assert(found == walked);
#endif
    return found;
}

// The lookup of one name in a plot, without aliases.
// The value of the vector alias of that name, or the name itself.
static const char *valias_of(const char *name)
{
    if (!name || !g_output_hooks.valiasValue)
        return name;
    const char *value = g_output_hooks.valiasValue(name);
    return value ? value : name;
}

static DataVector *find_name(const char *name, Plot *plot)
{
    if (equal_nocase(name, "all")) {
        DataVector *head = nullptr, *tail = nullptr;
        for (DataVector *v = plot->vectors; v; v = v->next) {
            if (!(v->flags & VF_PERMANENT))
                continue;
            DataVector *r = hand_out(v);
            if (tail)
                tail->chain = r;
            else
                head = r;
            tail = r;
            tail->chain = nullptr;
        }
        return head;
    }
    if (DataVector *v = first_named(plot, name))
        return hand_out(v);
    std::string vname = std::string("v(") + name + ")";
    if (DataVector *v = first_named(plot, vname.c_str()))
        return hand_out(v);
    return nullptr;
}

DataVector *vec_find_name(const char *name, Plot *plot)
{
    if (!name || !plot)
        return nullptr;
    const char *alias = valias_of(name);
    if (alias == name)
        return find_name(name, plot);
    // An alias may have the name of the node it stands for (out for v(out)): the lookup of the
    // node behind v(out) comes back here with out, where only the name itself can be meant.
    if (DataVector *v = find_name(alias, plot))
        return v;
    return find_name(name, plot);
}

DataVector *vec_find_in_plot(const char *name, Plot *plot)
{
    if (!name || !plot)
        return nullptr;
    if (DataVector *v = vec_find_name(name, plot))
        return v;
    std::string s = name;
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (DataVector *v = vec_find_name(s.c_str(), plot))
        return v;
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (DataVector *v = vec_find_name(s.c_str(), plot))
        return v;
    size_t len = std::strlen(name);
    if (len >= 3 && name[1] == '(' && name[len - 1] == ')') {
        std::string word(name + 2, len - 3);
        if (name[0] == 'i')
            word += "#branch";
        return vec_find_name(word.c_str(), plot);
    }
    return nullptr;
}

int out_var_number(const Variable *v, double *value)
{
    if (!v)
        return 0;
    switch (v->type) {
    case VAR_REAL:
        *value = v->value.real;
        return 1;
    case VAR_NUMBER:
        *value = double(v->value.number);
        return 1;
    case VAR_BOOL:
        *value = v->value.boolean ? 1.0 : 0.0;
        return 1;
    default:
        return 0;
    }
}

// "@device[parameter]": the value of a device or model parameter of the current circuit, as a
// temporary real vector of length 1.
static DataVector *device_parameter(const char *name)
{
    if (g_output_hooks.noSimulator && g_output_hooks.noSimulator()) {
        StreamPrintf(ErrorStream, "Error: circuit parameters only available with spice\n");
        return nullptr;
    }
    if (!g_if_devparmvars)
        return nullptr;
    std::string text = name + 1;
    std::string device = text, param;
    bool hasParam = false;
    size_t open = text.find('[');
    if (open != std::string::npos) {
        device = text.substr(0, open);
        size_t close = text.find(']', open + 1);
        param = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        hasParam = true;
    }
    const char *cktName = nullptr;
    SimCircuit *ckt = out_current_circuit(&cktName);
    // Interned first: the routine may enter the name in the circuit's tables itself.
    char *dev = dup_string(device.c_str());
    out_insert_name(&dev);
    Variable *vars = g_if_devparmvars(ckt, &dev, hasParam ? param.c_str() : nullptr, 0);
    DataVector *v = nullptr;
    double value = 0.0;
    if (vars && out_var_number(vars, &value)) {
        v = vec_alloc(device.c_str(), SV_NOTYPE, VF_REAL, 1);
        v->realData[0] = value;
        vec_new(v);
    }
    cp_freevars(vars);
    return v;
}

static DataVector *find_one_plot(const char *name, Plot *pl)
{
    if (DataVector *v = vec_find_in_plot(name, pl))
        return v;
    if (DataVector *v = vec_find_in_plot(name, &constantplot))
        return v;
    if (name[0] == '@')
        return device_parameter(name);
    return nullptr;
}

DataVector *vec_get(const char *word)
{
    if (!word)
        return nullptr;
    std::string name = valias_of(word);
    Plot *pl = plot_cur;
    bool all = false;
    size_t dot = name.find('.');
    if (dot != std::string::npos) {
        std::string selector = name.substr(0, dot);
        if (equal_nocase(selector.c_str(), "all")) {
            all = true;
            name = name.substr(dot + 1);
        } else {
            for (Plot *p = plot_list; p; p = p->next) {
                if (plot_prefix_match(selector.c_str(), p->typeName)) {
                    pl = p;
                    name = name.substr(dot + 1);
                    break;
                }
            }
        }
    }
    DataVector *result = nullptr;
    if (!all) {
        if (!pl)
            return nullptr;
        result = find_one_plot(name.c_str(), pl);
    } else {
        DataVector *tail = nullptr;
        for (Plot *p = plot_list; p; p = p->next) {
            if (p->typeName && std::strcmp(p->typeName, "constants") == 0)
                continue;
            DataVector *found = vec_find_in_plot(name.c_str(), p);
            if (!found)
                continue;
            if (tail)
                tail->chain = found;
            else
                result = found;
            for (tail = found; tail->chain; tail = tail->chain) {
            }
        }
        if (!result) {
            StreamPrintf(ErrorStream, "Error: plot wildcard (name %s) matches nothing\n", name.c_str());
            return nullptr;
        }
    }
    return vec_sort_chain(result);
}
