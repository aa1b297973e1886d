// The linearize command: a transient plot, whose time points the step control chose, re-sampled
// onto an equally spaced time scale in a new plot of its own.
#include <cstring>
#include <string>

#include "base/cpdefs.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/cmath.h"
#include "output/veccmds.h"
#include "output/vecdefs.h"

// Builds an equally spaced scale from the start, stop and step of the current plot and re-samples
// its vectors onto it. com_linearize makes all its checks before it creates the new plot, so a
// refused command leaves nothing behind. The new plot is linked and selected, and its scale put in
// place, before the first vector is re-sampled.
static DataVector *evenly_spaced_scale(DataVector *old, double start, double step, int n)
{
    DataVector *scale = vec_alloc(old->name, old->type, uint16_t(old->flags | VF_PERMANENT), n);
    double t = start;
    for (int i = 0; i < n; i++) {
        scale->realData[i] = t;
        t += step;  // accumulated, as the analysis itself steps
    }
    return scale;
}

void com_linearize(WordList *words)
{
    Plot *old = plot_cur;
    if (!old || !old->vectors || !old->scale) {
        StreamPrintf(ErrorStream, "Error: no vectors available\n");
        return;
    }
    double start = old->start, stop = old->stop, step = old->step;
    // The product rejects a zero step, an empty span and a step of the opposite sign; the second
    // test rejects a step longer than the span.
    if ((stop - start) * step <= 0 || step > stop - start) {
        StreamPrintf(ErrorStream, "Error: bad parameters -- start = %G, stop = %G, step = %G\n", start, stop,
                     step);
        return;
    }
    DataVector *oldScale = old->scale;
    if (!isreal(oldScale)) {
        StreamPrintf(ErrorStream, "Error: non-real time scale for %s\n", old->typeName ? old->typeName : "");
        return;
    }
    if (!old->typeName || !prefix_nocase("tran", old->typeName)) {
        StreamPrintf(ErrorStream, "Error: plot must be a transient analysis\n");
        return;
    }

    Plot *pl = plot_create("transient");
    pl->name = dup_string((std::string(old->name ? old->name : "") + " (linearized)").c_str());
    pl->title = dup_string(old->title ? old->title : "");
    pl->date = dup_string(old->date ? old->date : "");
    plot_link(pl);
    plot_select(pl->typeName);

    // Adding 1.5 rounds the number of steps to the nearest integer and counts both ends: 0 to 10
    // by 1 gives int(11.5) = 11 points, even if the division yields 9.9999.
    int n = int((stop - start) / step + 1.5);
    DataVector *scale = evenly_spaced_scale(oldScale, start, step, n);
    scale->plot = pl;
    vec_new(scale);
    pl->scale = scale;

    if (words) {
        // An unknown name is reported and skipped; the other names are still handled.
        for (WordList *w = words; w; w = w->next) {
            DataVector *v = vec_find_in_plot(w->word, old);
            if (!v) {
                StreamPrintf(ErrorStream, "Error: no such vector %s\n", w->word);
                continue;
            }
            vec_resample(v, scale->realData, n, oldScale);
        }
        return;
    }
    for (DataVector *v = old->vectors; v; v = v->next)
        if (v != oldScale)
            vec_resample(v, scale->realData, n, oldScale);
}
