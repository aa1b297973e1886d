// The fourier command: the harmonic content of transient vectors over their last period of a
// fundamental, normalised to the fundamental, with the total harmonic distortion.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/ftnumber.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/ftparse.h"
#include "output/cmath.h"
#include "output/graf.h"
#include "output/outpage.h"
#include "output/plotcmd.h"
#include "output/vecdefs.h"

// Measures the harmonics of vectors against the plot's time scale and prints a table for each.
// com_fourier takes the first word as the fundamental, evaluates the rest as expressions,
// resamples each vector over its last period, has fourier_compute fill the five harmonic arrays
// and passes them to print_table. A vector of the wrong length or type is skipped, while a period
// longer than the data or a failed interpolation ends the whole command. The numdgt setting
// governs both the digits printed and the column width.
static int digits_setting()
{
    int digits = 6;
    if (!cp_getvar("numdgt", VAR_NUMBER, &digits, sizeof digits) || digits < 1)
        digits = 6;
    return digits;
}

char *fourier_number(double value)
{
    int digits = digits_setting();
    // A minus sign takes one column, so a negative value gives up one digit; at numdgt 1 this
    // leaves precision 0, which %g treats as 1. The caller frees the returned string.
    if (value < 0)
        digits--;
    char text[64];
    std::snprintf(text, sizeof text, "%.*lg", digits, value);
    return dup_string(text);
}

int fourier_compute(int n, int nfreqs, double *thd, const double * /*times*/, const double *values,
                    double fundamental, double *freq, double *mag, double *phase, double *nmag, double *nphase)
{
    // The samples must be evenly spaced over exactly one period with the end point left out,
    // because the angle comes from the index k and not from the times. mag and phase first hold
    // the raw sine and cosine sums.
    const double PI = 3.14159265358979323846;
    for (int j = 0; j < nfreqs; j++) {
        double s = 0, c = 0;
        for (int k = 0; k < n; k++) {
            s += values[k] * std::sin(2 * PI * j * k / n);
            c += values[k] * std::cos(2 * PI * j * k / n);
        }
        mag[j] = s;
        phase[j] = c;
    }
    // The cosine sum for j = 0 divided by n is the mean; it must be taken before the next line
    // clears phase[0].
    mag[0] = phase[0] / n;
    freq[0] = phase[0] = nmag[0] = nphase[0] = 0;
    *thd = 0;
    for (int j = 1; j < nfreqs; j++) {
        // Both sums are read before mag[j] and phase[j] are overwritten. For the samples 0, 1, 0,
        // -1 and j = 1, s = 2 * 2 / 4 = 1 and c = 0, so the magnitude is 1 and the phase 0: phases
        // are relative to a sine.
        double s = mag[j] * 2 / n, c = phase[j] * 2 / n;
        freq[j] = j * fundamental;
        mag[j] = std::sqrt(s * s + c * c);
        phase[j] = std::atan2(c, s) * 57.29577951308232;
        // j = 1 comes first, so mag[1] and phase[1] are final for the later harmonics; a zero
        // fundamental gives 0 here instead of a division by zero.
        nmag[j] = mag[1] != 0 ? mag[j] / mag[1] : 0;
        nphase[j] = phase[j] - phase[1];
        // Normalised magnitudes of 0.03 and 0.04 add up to 0.0025 here, whose root makes 5
        // percent.
        if (j >= 2)
            *thd += nmag[j] * nmag[j];
    }
    *thd = 100 * std::sqrt(*thd);
    return 0;
}

static int number_var(const char *name, int fallback)
{
    int32_t value = 0;
    return cp_getvar(name, VAR_NUMBER, &value, sizeof value) ? value : fallback;
}

static void print_table(const DataVector *v, int nfreqs, double thd, int grid, int degree, const double *freq,
                        const double *mag, const double *phase, const double *nmag, const double *nphase, int w0)
{
    int cw = digits_setting() + w0 + 5;
    out_page_printf("Fourier analysis for %s:\n", v->name);
    out_page_printf("  No. Harmonics: %d, THD: %g %%, Gridsize: %d, Interpolation Degree: %d\n\n", nfreqs, thd,
                    grid, degree);
    out_page_printf("Harmonic %-*s %-*s %-*s %-*s %-*s\n", cw, "Frequency", cw, "Magnitude", cw, "Phase", cw,
                    "Norm. Mag", cw, "Norm. Phase");
    out_page_printf("-------- %-*s %-*s %-*s %-*s %-*s\n", cw, "---------", cw, "---------", cw, "-----", cw,
                    "---------", cw, "-----------");
    for (int i = 0; i < nfreqs; i++) {
        char *texts[5] = {fourier_number(freq[i]), fourier_number(mag[i]), fourier_number(phase[i]),
                          fourier_number(nmag[i]), fourier_number(nphase[i])};
        out_page_printf(" %-4d    %-*s %-*s %-*s %-*s %-*s\n", i, cw, texts[0], cw, texts[1], cw, texts[2], cw,
                        texts[3], cw, texts[4]);
        for (char *&t : texts)
            vtmem_free(&t);
    }
    out_page_text("\n");
}

void com_fourier(WordList *words)
{
    char zero[32];
    std::snprintf(zero, sizeof zero, "%1.1e", 0.0);
    // The text 0.0e+00 has 7 characters, so w0 is 0 where exponents print with two digits and 1
    // where they print with three, widening the columns to match.
    int w0 = int(std::strlen(zero)) - 7;
    Plot *pl = plot_cur;
    if (!pl || !pl->scale) {
        StreamPrintf(ErrorStream, "Error: no vectors loaded.\n");
        return;
    }
    int nfreqs = number_var("nfreqs", 10);
    if (nfreqs < 1)
        nfreqs = 10;
    // five tables of the harmonics
    if (!vtmem_can_have(5.0 * nfreqs, sizeof(double))) {
        StreamPrintf(ErrorStream, "Error: fourier: can't allocate %d harmonics.\n", nfreqs);
        return;
    }
    int degree = number_var("polydegree", 1);
    if (degree < 0)
        degree = 1;
    int gridSize = number_var("fourgridsize", 200);
    if (gridSize < 1)
        gridSize = 200;
    DataVector *time = pl->scale;
    if (!isreal(time)) {
        StreamPrintf(ErrorStream, "Error: fourier needs real time scale\n");
        return;
    }
    if (!words)
        return;
    std::string text = words->word;
    char *cursor = text.data();
    double *number = numparse(&cursor, 1);
    // Written as a negation so that a NaN is refused along with zero and negatives.
    if (!number || !(*number > 0)) {
        StreamPrintf(ErrorStream, "Error: bad fund freq %s\n", words->word);
        return;
    }
    double fundamental = *number;
    std::vector<double> freq(static_cast<size_t>(nfreqs)), mag(freq.size()), phase(freq.size()),
        nmag(freq.size()), nphase(freq.size());
    ParseNode *trees = words->next ? ft_parsewords(words->next, 1) : nullptr;
    bool stop = false;
    for (ParseNode *t = trees; t && !stop; t = t->next) {
        DataVector *vs = ft_evaluate(t);
        for (DataVector *v = vs; v && !stop; v = v->chain) {
            if (v->length != time->length) {
                StreamPrintf(ErrorStream, "Error: lengths don't match: %d, %d\n", v->length, time->length);
                continue;
            }
            if (!isreal(v)) {
                StreamPrintf(ErrorStream, "Error: %s isn't real!\n", v->name);
                continue;
            }
            std::vector<double> samples;
            int n;
            if (degree > 0) {
                double lo, hi;
                vec_min_max(time, 1, &lo, &hi);
                double period = 1.0 / fundamental;
                // the span and the period are compared in single precision
                if (period > float(hi - lo)) {
                    StreamPrintf(ErrorStream, "Error: wavelength longer than time span\n");
                    stop = true;
                    break;
                }
                // With a fundamental of 1000 and times 0 to 0.005, the period 0.001 moves lo to
                // 0.004. The default 200 grid points then go up in steps of 0.000005 and stop one
                // step short of hi, which would repeat the phase of lo.
                if (float(hi - lo) > float(period))
                    lo = hi - period;
                std::vector<double> grid(static_cast<size_t>(gridSize));
                for (int i = 0; i < gridSize; i++)
                    grid[size_t(i)] = lo + i * (hi - lo) / gridSize;
                samples.resize(size_t(gridSize));
                if (!ft_interpolate(v->realData, samples.data(), time->realData, time->length, grid.data(), gridSize,
                                    degree)) {
                    StreamPrintf(ErrorStream, "Error: can't interpolate\n");
                    stop = true;
                    break;
                }
                n = gridSize;
            } else {
                // Degree 0 uses the stored points as they are, so they must themselves be evenly
                // spaced over one period. gridSize is changed for the printed heading; degree is
                // fixed for the command, so no later vector is interpolated with it.
                samples.assign(v->realData, v->realData + v->length);
                n = v->length;
                gridSize = n;
            }
            double thd = 0;
            fourier_compute(n, nfreqs, &thd, nullptr, samples.data(), fundamental, freq.data(), mag.data(),
                            phase.data(), nmag.data(), nphase.data());
            print_table(v, nfreqs, thd, gridSize, degree, freq.data(), mag.data(), phase.data(), nmag.data(),
                        nphase.data(), w0);
        }
    }
    if (trees)
        ft_freetree(trees);
}
