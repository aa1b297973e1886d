// The diff command: the vectors of two plots paired by name, kind and type and compared element
// by element within the simulator's tolerances.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/ftnumber.h"
#include "base/shellsvc.h"
#include "output/veccmds.h"
#include "output/vecdefs.h"

// Compares two plots vector by vector and prints the elements that differ by more than the
// tolerances. com_diff picks the plots, pairs their vectors one to one, reports those left over
// and then hands each selected pair to compare_pair. Names match through a lowercase key in which
// a leading digit gets "v(...)" around it, so "5" and "V(5)" are the same vector. Differences go
// to OutputStream, errors and warnings to ErrorStream.
static std::string diff_key(const char *name)
{
    std::string s = name ? name : "";
    if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0])))
        s = "v(" + s + ")";
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int diff_name_equal(const char *a, const char *b)
{
    // Identical names are settled here without building keys; a null name counts as empty.
    if (std::strcmp(a ? a : "", b ? b : "") == 0)
        return 1;
    return diff_key(a) == diff_key(b) ? 1 : 0;
}

static double real_var(const char *name, double fallback)
{
    double value = fallback;
    // The fallback is returned explicitly, so whatever a failed lookup may have left in value is
    // not used.
    if (!cp_getvar(name, VAR_REAL, &value, sizeof value))
        return fallback;
    return value;
}

static Plot *plot_named(const char *name)
{
    for (Plot *p = plot_list; p; p = p->next)
        if (p->typeName && std::strcmp(p->typeName, name) == 0)
            return p;
    return nullptr;
}

static const char *type_name(const Plot *p) { return p->typeName ? p->typeName : ""; }

static bool selected(const DataVector *v, WordList *names)
{
    // No names means every pair is compared, as does the word "all" anywhere among them.
    if (!names)
        return true;
    for (WordList *w = names; w; w = w->next)
        if (std::strcmp(w->word, "all") == 0 || diff_name_equal(w->word, v->name))
            return true;
    return false;
}

static void report_unpaired(Plot *own, Plot *other, const std::vector<DataVector *> &unpaired)
{
    for (DataVector *v : unpaired)
        StreamPrintf(OutputStream, ">>> %s vector %s in %s not in %s, or of wrong type\n",
                     isreal(v) ? "real" : "complex", v->name, type_name(own), type_name(other));
}

static VecComplex element(const DataVector *v, int i)
{
    // Missing data reads as zero, but the index is not checked here; the caller keeps i below the
    // vector's length.
    if (isreal(v))
        return {v->realData ? v->realData[i] : 0.0, 0.0};
    return v->complexData ? v->complexData[i] : VecComplex{0.0, 0.0};
}

static void compare_pair(DataVector *a, DataVector *b, Plot *p1, Plot *p2, double vntol, double abstol,
                         double reltol)
{
    // Voltages use vntol; every other type, not just currents, uses abstol.
    double tol = a->type == SV_VOLTAGE ? vntol : abstol;
    int n = a->length > b->length ? a->length : b->length;
    for (int i = 0; i < n; i++) {
        // The loop runs to the longer length, so the shared elements are compared first and the
        // length mismatch is reported once, at the first index that one side lacks.
        if (i >= a->length || i >= b->length) {
            bool aShort = a->length < b->length;
            DataVector *s = aShort ? a : b, *l = aShort ? b : a;
            StreamPrintf(OutputStream, ">>> %s is %d long in %s and %d long in %s\n", s->name, s->length,
                         type_name(aShort ? p1 : p2), l->length, type_name(aShort ? p2 : p1));
            return;
        }
        VecComplex x = element(a, i), y = element(b, i);
        if (isreal(a)) {
            // With the default tolerances, 5.0 and 5.004 V may differ by about 0.005005 and pass,
            // while 5.0 and 5.006 V are reported. A NaN makes the comparison false, so it is
            // reported as well.
            if (std::fabs(x.real - y.real) <= tol + reltol * std::fmax(std::fabs(x.real), std::fabs(y.real)))
                continue;
            std::string first = ft_fmtnumber(x.real);
            StreamPrintf(OutputStream, "%s.%s[%d] = %-15s ", type_name(p1), a->name, i, first.c_str());
            StreamPrintf(OutputStream, "%s.%s[%d] = %s\n", type_name(p2), b->name, i, ft_fmtnumber(y.real));
            continue;
        }
        // The distance between the two complex values is tested, so a pure phase change counts: 1
        // and i have equal magnitude but lie about 1.414 apart.
        double dm = std::hypot(x.real - y.real, x.imag - y.imag);
        if (dm <= tol + reltol * std::fmax(std::hypot(x.real, x.imag), std::hypot(y.real, y.imag)))
            continue;
        // Three of the four texts are copied into strings first, so that one output line does not
        // depend on several ft_fmtnumber results lasting at once.
        std::string ar = ft_fmtnumber(x.real), ai = ft_fmtnumber(x.imag), br = ft_fmtnumber(y.real);
        StreamPrintf(OutputStream, "%s.%s[%d] = %-10s, %-10s %s.%s[%d] = %-10s, %s\n", type_name(p1), a->name, i,
                     ar.c_str(), ai.c_str(), type_name(p2), b->name, i, br.c_str(), ft_fmtnumber(y.imag));
    }
}

void com_diff(WordList *words)
{
    Plot *p1 = nullptr, *p2 = nullptr;
    WordList *names = nullptr;
    // From two words on, the first two have to be plot type names and the rest choose vectors.
    if (words && words->next) {
        p1 = plot_named(words->word);
        if (!p1) {
            StreamPrintf(ErrorStream, "Error: no such plot %s\n", words->word);
            return;
        }
        p2 = plot_named(words->next->word);
        if (!p2) {
            StreamPrintf(ErrorStream, "Error: no such plot %s\n", words->next->word);
            return;
        }
        names = words->next->next;
    } else {
        // With fewer than two words there have to be exactly two plots. A single word only has to
        // name one of them; both are still compared.
        if (!plot_list || !plot_list->next || plot_list->next->next) {
            StreamPrintf(ErrorStream, "Error: plot names not given.\n");
            return;
        }
        p1 = plot_list;
        p2 = plot_list->next;
        if (words && std::strcmp(words->word, type_name(p1)) != 0 && std::strcmp(words->word, type_name(p2)) != 0) {
            StreamPrintf(ErrorStream, "Error: no such plot \"%s\"\n", words->word);
            return;
        }
        StreamPrintf(OutputStream, "Plots are \"%s\" and \"%s\"\n", type_name(p1), type_name(p2));
    }
    // A different name or title brings only a warning, and the comparison goes on.
    if (std::strcmp(p1->name ? p1->name : "", p2->name ? p2->name : "") != 0)
        StreamPrintf(ErrorStream, "Warning: plots %s and %s seem to be of different types\n", type_name(p1),
                     type_name(p2));
    if (std::strcmp(p1->title ? p1->title : "", p2->title ? p2->title : "") != 0)
        StreamPrintf(ErrorStream, "Warning: plots %s and %s seem to be from different circuits\n", type_name(p1),
                     type_name(p2));

    std::vector<DataVector *> firsts, seconds, lonely1, lonely2;
    std::vector<DataVector *> others;
    for (DataVector *v = p2->vectors; v; v = v->next)
        others.push_back(v);
    // Marks, by index into others, the vectors of the second plot that already have a partner, so
    // that duplicate names pair up in list order and none is used twice.
    std::vector<bool> taken(others.size(), false);
    for (DataVector *v = p1->vectors; v; v = v->next) {
        bool paired = false;
        for (size_t k = 0; k < others.size(); k++) {
            DataVector *o = others[k];
            if (taken[k] || !diff_name_equal(v->name, o->name) || isreal(v) != isreal(o) || v->type != o->type)
                continue;
            taken[k] = true;
            firsts.push_back(v);
            seconds.push_back(o);
            paired = true;
            break;
        }
        if (!paired)
            lonely1.push_back(v);
    }
    for (size_t k = 0; k < others.size(); k++)
        if (!taken[k])
            lonely2.push_back(others[k]);
    // Leftover vectors are reported whatever names were given; the name filter applies only to the
    // element comparison below.
    report_unpaired(p1, p2, lonely1);
    report_unpaired(p2, p1, lonely2);

    double vntol = real_var("vntol", 1e-6), abstol = real_var("abstol", 1e-12), reltol = real_var("reltol", 0.001);
    for (size_t k = 0; k < firsts.size(); k++)
        if (selected(firsts[k], names))
            compare_pair(firsts[k], seconds[k], p1, p2, vntol, abstol, reltol);
}
