// Times the sparse package on one square real Matrix Market matrix named on the command line, or
// on a generated one ("mna-grid N": an N x N grid with voltage sources, "ladder N": an RC ladder,
// "mos-chain N": a chain of N CMOS inverters).
// Prints the fill-ins and the median seconds of building, order+factor, refactor and solve; built
// with KLU (VX_HAVE_KLU), the same figures of KLU's analyse+factor, refactor and solve on the
// same matrix.
#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/sparsegen.h"
#include "kernel/sparse/spmatrix.h"

#ifdef VX_HAVE_KLU
#include <klu.h>
#endif

namespace {

// Row and column count from 1; 0 is ground, which only the generated circuits use. A position may
// occur more than once, and its values then add up.
struct Triplet {
    int row, col;
    double value;
};

// Appends the file's entries in file order, repeats included. The ok flag carries a failure past
// the later stages, so that the file is closed in one place.
bool read_matrix_market(const char *path, int *size, std::vector<Triplet> *entries)
{
    FILE *f = std::fopen(path, "r");
    if (!f) {
        std::fprintf(stderr, "sparse_bench: cannot open %s\n", path);
        return false;
    }
    char line[1024];
    bool ok = std::fgets(line, sizeof line, f) != nullptr;
    if (ok) {
        char banner[64] = "", object[64] = "", format[64] = "", field[64] = "", symmetry[64] = "";
        // The width 63 leaves room for the terminator, and words missing from a short banner stay
        // empty and fail the comparisons below.
        std::sscanf(line, "%63s %63s %63s %63s %63s", banner, object, format, field, symmetry);
        auto same = [](const char *a, const char *b) {
            // Case is ignored. The loop stops at the end of the shorter word, so the last test is
            // what tells "real" from "reals".
            for (; *a && *b; a++, b++)
                if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b))
                    return false;
            return *a == *b;
        };
        ok = same(banner, "%%MatrixMarket") && same(object, "matrix") && same(format, "coordinate") &&
             same(field, "real") && same(symmetry, "general");
        if (!ok)
            std::fprintf(stderr, "sparse_bench: %s is not a real general coordinate matrix\n", path);
    }
    long rows = 0, cols = 0, count = 0;
    if (ok) {
        // Skips the comment lines and leaves the first other line, the size line, in the buffer;
        // the end of the file clears ok.
        while ((ok = std::fgets(line, sizeof line, f) != nullptr) && line[0] == '%') {
        }
        // The bound keeps size + 1, the length of the vectors made later, within an int.
        ok = ok && std::sscanf(line, "%ld %ld %ld", &rows, &cols, &count) == 3 && rows == cols &&
             rows > 0 && rows < 2147483647L && count >= 0;
        if (!ok)
            std::fprintf(stderr, "sparse_bench: %s: bad or non-square size line\n", path);
    }
    for (long k = 0; ok && k < count; k++) {
        long i, j;
        double v;
        ok = std::fscanf(f, "%ld %ld %lf", &i, &j, &v) == 3 && i >= 1 && i <= rows && j >= 1 &&
             j <= cols;
        if (!ok)
            std::fprintf(stderr, "sparse_bench: %s: bad entry %ld\n", path, k + 1);
        else
            entries->push_back({static_cast<int>(i), static_cast<int>(j), v});
    }
    std::fclose(f);
    *size = static_cast<int>(rows);
    return ok;
}

bool generate(const char *kind, const char *count, int *size, std::vector<Triplet> *entries)
{
    char *end = nullptr;
    long n = std::strtol(count, &end, 10);
    std::string which = kind;
    // A number with trailing characters such as "10x" leaves *end set; an empty one converts to 0
    // and fails the lower bound.
    if (*end || n < 1 || n > 100000000L || (which != "mna-grid" && which != "ladder" && which != "mos-chain")) {
        std::fprintf(stderr, "sparse_bench: unknown matrix %s %s\n", kind, count);
        return false;
    }
    sparsegen::Circuit c = which == "ladder"      ? sparsegen::rc_ladder(int(n))
                           : which == "mos-chain" ? sparsegen::mos_chain(int(n))
                                                  : sparsegen::mna_grid(int(n));
    // The size is that of the finished circuit, branch rows included: "ladder 10" gives 11
    // unknowns and "mos-chain 10" gives 14.
    for (const sparsegen::Stamp &s : c.stamps)
        entries->push_back({s.row, s.col, s.value});
    *size = c.size;
    return true;
}

// Frees nothing by itself: main destroys the matrix. handles[k] belongs to entries[k].
struct Loaded {
    SparseMatrix *matrix;
    std::vector<double *> handles;
};

// On failure the partly filled matrix stays in l->matrix, for the caller to destroy. An earlier
// matrix must be destroyed before the call, as the pointer is overwritten.
bool load(const std::vector<Triplet> &entries, Loaded *l)
{
    ErrorCode status;
    l->matrix = sparse_create(0, 0, &status);
    if (!l->matrix)
        return false;
    l->handles.clear();
    for (const Triplet &t : entries) {
        double *h = sparse_element(l->matrix, t.row, t.col);
        if (!h)
            return false;
        l->handles.push_back(h);
        *h += t.value;
    }
    return true;
}

// Takes the same entries in the same order as load. Only values change, so the pivot order and the
// fill-ins found by ordering stay usable.
void reload(const std::vector<Triplet> &entries, Loaded *l)
{
    sparse_clear(l->matrix);
    for (size_t k = 0; k < entries.size(); k++)
        *l->handles[k] += entries[k].value;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    // An even count averages the middle two: 1, 2, 3, 4 gives 2.5. The vector must not be empty,
    // which median_time checks.
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Runs until at least `least` runs and `budget` seconds of timed work, or `most` runs.
template <typename Prepare, typename Timed>
double median_time(Prepare prepare, Timed timed, bool *failed)
{
    const int least = 5, most = 1000;
    const double budget = 1.0;
    std::vector<double> times;
    double total = 0.0;
    // Only the time of timed() counts towards the budget. Runs of 0.4 s stop at five, though three
    // already pass one second; runs of 10 ms stop near a hundred; runs of 0.1 ms stop at a
    // thousand.
    while ((int)times.size() < most && ((int)times.size() < least || total < budget)) {
        prepare();
        auto start = std::chrono::steady_clock::now();
        bool ok = timed();
        double t = seconds_since(start);
        // The flag is only ever set, never cleared, so callers must pass it in as false. The
        // failed run adds no time.
        if (!ok) {
            *failed = true;
            break;
        }
        times.push_back(t);
        total += t;
    }
    return times.empty() ? 0.0 : median(times);
}

void report_failure(SparseMatrix *m, const char *what)
{
    int32_t row, col;
    sparse_singular_at(m, &row, &col);
    if (sparse_error(m) == E_SINGULAR)
        std::fprintf(stderr, "sparse_bench: %s: singular matrix at row %d, column %d\n", what, row, col);
    else
        std::fprintf(stderr, "sparse_bench: %s failed with status %d\n", what, sparse_error(m));
}

#ifdef VX_HAVE_KLU
// KLU with its defaults (block triangular form, AMD, partial pivoting at 0.001) on the matrix
// in compressed columns, duplicates summed, ground left out; 0-based. False when KLU fails.
bool klu_compare(int size, const std::vector<Triplet> &entries)
{
    std::vector<Triplet> sorted;
    for (const Triplet &t : entries)
        if (t.row > 0 && t.col > 0)  // the generated circuits stamp ground too
            sorted.push_back(t);
    // Sorting by column and then row gives the order compressed columns need and puts repeats of a
    // position side by side.
    std::sort(sorted.begin(), sorted.end(), [](const Triplet &a, const Triplet &b) {
        return a.col != b.col ? a.col < b.col : a.row < b.row;
    });
    std::vector<int> ap(size + 1, 0), ai;
    std::vector<double> ax;
    for (size_t k = 0; k < sorted.size(); k++) {
        // Comparing with the previous triplet is enough even for three or more repeats, as each
        // adds to the last value kept.
        if (k > 0 && sorted[k].row == sorted[k - 1].row && sorted[k].col == sorted[k - 1].col) {
            ax.back() += sorted[k].value;
            continue;
        }
        ai.push_back(sorted[k].row - 1);
        ax.push_back(sorted[k].value);
        // The column counts from 1, so the count of 0-based column j lands in ap[j + 1]. Columns
        // of 2, 1 and 3 entries give 0, 2, 1, 3, which the running sum below turns into the starts
        // 0, 2, 3, 6.
        ap[sorted[k].col]++;
    }
    for (int j = 0; j < size; j++)
        ap[j + 1] += ap[j];

    klu_common common;
    klu_defaults(&common);
    klu_symbolic *symbolic = nullptr;
    klu_numeric *numeric = nullptr;
    bool failed = false;
    // The previous run's objects are freed off the clock before the next analysis. Those of the
    // last run remain, and the refactor and solve runs below use them.
    double order_time = median_time(
        [&] {
            if (numeric)
                klu_free_numeric(&numeric, &common);
            if (symbolic)
                klu_free_symbolic(&symbolic, &common);
        },
        [&] {
            symbolic = klu_analyze(size, ap.data(), ai.data(), &common);
            numeric = symbolic ? klu_factor(ap.data(), ai.data(), ax.data(), symbolic, &common) : nullptr;
            return numeric != nullptr;
        },
        &failed);
    if (failed) {
        std::fprintf(stderr, "sparse_bench: klu failed with status %d\n", common.status);
        return false;
    }
    // Nothing to prepare: KLU keeps its factors apart from ax, so the input values survive each
    // run.
    double refactor_time = median_time(
        [] {}, [&] { return klu_refactor(ap.data(), ai.data(), ax.data(), symbolic, numeric, &common) == 1; },
        &failed);
    std::vector<double> b(size, 1.0);
    double solve_time = median_time(
        [] {}, [&] { return klu_solve(symbolic, numeric, size, 1, b.data(), &common) == 1; }, &failed);
    std::printf("klu_lnz_unz_nzoff %ld %ld %ld\n", (long)numeric->lnz, (long)numeric->unz, (long)numeric->nzoff);
    std::printf("klu_order_factor_s %.9g\n", order_time);
    std::printf("klu_refactor_s %.9g\n", refactor_time);
    std::printf("klu_solve_s %.9g\n", solve_time);
    klu_free_numeric(&numeric, &common);
    klu_free_symbolic(&symbolic, &common);
    return !failed;
}
#endif

}  // namespace

// Returns 2 for wrong usage, 1 when a stage fails and 0 otherwise. One Loaded passes through the
// stages: the first ordering run destroys the last built matrix, and the last ordered one is
// refactored and then solved.
int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: sparse_bench matrix.mtx | sparse_bench mna-grid|ladder|mos-chain N\n");
        return 2;
    }
    int size = 0;
    std::vector<Triplet> entries;
    if (argc == 2 ? !read_matrix_market(argv[1], &size, &entries)
                  : !generate(argv[1], argv[2], &size, &entries))
        return 1;

    // building: every element asked for under its external numbers, as devices do
    Loaded l{};
    bool failed = false;
    // Destroying the previous matrix belongs to the preparation, so only creation and stamping are
    // timed.
    double build_time = median_time(
        [&] {
            if (l.matrix)
                sparse_destroy(l.matrix);
            l.matrix = nullptr;
        },
        [&] { return load(entries, &l); }, &failed);
    if (failed) {
        std::fprintf(stderr, "sparse_bench: out of memory\n");
        return 1;
    }

    // ordering: a fresh matrix every run
    int fillins = 0;
    double order_time = median_time(
        [&] {
            if (l.matrix)
                sparse_destroy(l.matrix);
            l.matrix = nullptr;
            // The preparation cannot return a result, so a failed load is noted in the shared
            // flag; the timed part then returns false, which ends the runs.
            failed = !load(entries, &l);
        },
        [&] {
            if (failed)
                return false;
            sparse_mna_preorder(l.matrix);
            ErrorCode status = sparse_order_and_factor(nullptr, l.matrix, nullptr, 1e-3, 1e-13, 1);
            fillins = l.matrix->fillin_count;
            return status == OK;
        },
        &failed);
    if (failed) {
        if (l.matrix)
            report_failure(l.matrix, "order+factor");
        else
            std::fprintf(stderr, "sparse_bench: out of memory\n");
        return 1;
    }

    // Factors again in the pivot order of the last ordering run, after putting the stamped values
    // back.
    double refactor_time = median_time([&] { reload(entries, &l); },
                                       [&] { return sparse_factor(nullptr, l.matrix) == OK; },
                                       &failed);
    if (failed) {
        report_failure(l.matrix, "refactor");
        return 1;
    }

    // b = A x for x = 1 .. n, so that the answer can be checked
    std::vector<double> x(size + 1), b(size + 1, 0.0), y(size + 1);
    // The values are distinct and at least 1, so the relative error below never divides by zero.
    for (int i = 1; i <= size; i++)
        x[i] = 1.0 + 0.001 * i;
    // Ground needs no special case: x[0] is 0, so column 0 adds nothing, and row 0 gathers in
    // b[0], which the check skips.
    for (const Triplet &t : entries)
        b[t.row] += t.value * x[t.col];
    // The answer goes to y, which leaves b as the right-hand side for the next run and x for the
    // comparison.
    double solve_time = median_time(
        [] {}, [&] { sparse_solve(l.matrix, b.data(), y.data(), nullptr, nullptr); return true; },
        &failed);
    double worst = 0.0;
    for (int i = 1; i <= size; i++)
        worst = std::max(worst, std::fabs(y[i] - x[i]) / std::fabs(x[i]));
    // Only a warning: the timings are still printed and the exit status does not change.
    if (!(worst < 1e-6))
        std::fprintf(stderr, "sparse_bench: warning: solution error %g\n", worst);
    sparse_destroy(l.matrix);

    // Printed once all the stages above have succeeded, so a failure in any of them leaves
    // standard output empty.
    std::printf("fillins %d\n", fillins);
    std::printf("build_s %.9g\n", build_time);
    std::printf("order_factor_s %.9g\n", order_time);
    std::printf("refactor_s %.9g\n", refactor_time);
    std::printf("solve_s %.9g\n", solve_time);
#ifdef VX_HAVE_KLU
    // Runs after the package's own figures are out, so a KLU failure changes the exit status but
    // loses none of them.
    if (!klu_compare(size, entries))
        return 1;
#endif
    return 0;
}
