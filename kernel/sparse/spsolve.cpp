// Forward and back substitution with the LU factors, for the system and for its transpose, in
// real and complex mode. Nothing is allocated; zero right-hand-side entries are skipped forward.
// The system's solve runs over the packed structure when the order has one.
#include "kernel/sparse/spdefs.h"

// Solves with factors in which U has an implied unit diagonal, L keeps its pivots, and the
// diagonal elements store the reciprocals of those pivots. Each solve permutes the right-hand side
// into the shared work vector, substitutes forward and then backward there, and permutes the
// result out. The system takes row order in and column order out; the transpose swaps both maps
// and the roles of L and U. A successful factorisation must come first, and this check is made by
// the two general entry points, not by sparse_solve_linked.
static void check_solvable(SparseMatrix *m)
{
    SPARSE_CHECK(SP_SOLVE, sparse_is_valid(m) && m->factored && !m->needs_ordering);
}

static void sparse_solve_complex(SparseMatrix *m, double *rhs, double *solution, double *irhs,
                                 double *isolution)
{
    double *w = m->work;  // pairs: w[2i] real, w[2i + 1] imaginary
    int32_t size = m->size;
    sparse_work_from(w, m->int_to_ext_row, size, 1, rhs, irhs);
    for (int32_t i = 1; i <= size; i++) {
        double tr = w[2 * i], ti = w[2 * i + 1];
        // An entry may be skipped only when both parts are zero; it then stays zero after scaling
        // and changes no later row.
        if (tr == 0.0 && ti == 0.0)
            continue;
        MatrixElement *pivot = m->diag[i];
        // The new real part waits in r because the imaginary part still needs the old tr.
        double r = tr * pivot->real - ti * pivot->imag;
        ti = tr * pivot->imag + ti * pivot->real;
        tr = r;
        w[2 * i] = tr;
        w[2 * i + 1] = ti;
        for (MatrixElement *e = pivot->next_in_col; e; e = e->next_in_col) {
            w[2 * e->row] -= tr * e->real - ti * e->imag;
            w[2 * e->row + 1] -= tr * e->imag + ti * e->real;
        }
    }
    // No pivot is applied on the way back, as U has a unit diagonal. Elements right of the
    // diagonal refer to higher columns, whose unknowns are already final.
    for (int32_t i = size; i > 0; i--) {
        double tr = w[2 * i], ti = w[2 * i + 1];
        for (MatrixElement *e = m->diag[i]->next_in_row; e; e = e->next_in_row) {
            double xr = w[2 * e->col], xi = w[2 * e->col + 1];
            tr -= e->real * xr - e->imag * xi;
            ti -= e->real * xi + e->imag * xr;
        }
        w[2 * i] = tr;
        w[2 * i + 1] = ti;
    }
    sparse_work_to(w, m->int_to_ext_col, size, 1, solution, isolution);
}

void sparse_solve(SparseMatrix *m, double *rhs, double *solution, double *irhs,
                  double *isolution)
{
    check_solvable(m);
    // sparse_factor tests the same flag once an order exists, so factorisation and solve take the
    // same route.
    if (m->packed_ready)
        sparse_solve_packed(m, rhs, solution, irhs, isolution);
    else
        sparse_solve_linked(m, rhs, solution, irhs, isolution);
}

// With the factors of rows (2, 4) and (6, 15) and right-hand side (10, 36), the forward pass gives
// 10 * 0.5 = 5, then (36 - 5 * 6) / 3 = 2. The backward pass gives 5 - 2 * 2 = 1, so the solution
// is (1, 2). In real mode the imaginary vectors are not used.
void sparse_solve_linked(SparseMatrix *m, double *rhs, double *solution, double *irhs,
                         double *isolution)
{
    if (m->complex) {
        sparse_solve_complex(m, rhs, solution, irhs, isolution);
        return;
    }
    double *w = m->work;
    int32_t size = m->size;
    sparse_work_from(w, m->int_to_ext_row, size, 0, rhs, nullptr);
    for (int32_t i = 1; i <= size; i++) {
        double t = w[i];
        if (t == 0.0)
            continue;
        MatrixElement *pivot = m->diag[i];
        t *= pivot->real;
        w[i] = t;
        for (MatrixElement *e = pivot->next_in_col; e; e = e->next_in_col)
            w[e->row] -= t * e->real;
    }
    for (int32_t i = size; i > 0; i--) {
        double t = w[i];
        for (MatrixElement *e = m->diag[i]->next_in_row; e; e = e->next_in_row)
            t -= e->real * w[e->col];
        w[i] = t;
    }
    sparse_work_to(w, m->int_to_ext_col, size, 0, solution, nullptr);
}

// This is the plain transpose, not the conjugate one: the products keep the signs of ordinary
// complex multiplication.
static void sparse_solve_transposed_complex(SparseMatrix *m, double *rhs, double *solution,
                                            double *irhs, double *isolution)
{
    double *w = m->work;
    int32_t size = m->size;
    sparse_work_from(w, m->int_to_ext_col, size, 1, rhs, irhs);
    for (int32_t i = 1; i <= size; i++) {
        double tr = w[2 * i], ti = w[2 * i + 1];
        if (tr == 0.0 && ti == 0.0)
            continue;
        for (MatrixElement *e = m->diag[i]->next_in_row; e; e = e->next_in_row) {
            w[2 * e->col] -= tr * e->real - ti * e->imag;
            w[2 * e->col + 1] -= tr * e->imag + ti * e->real;
        }
    }
    for (int32_t i = size; i > 0; i--) {
        MatrixElement *pivot = m->diag[i];
        double tr = w[2 * i], ti = w[2 * i + 1];
        for (MatrixElement *e = pivot->next_in_col; e; e = e->next_in_col) {
            double xr = w[2 * e->row], xi = w[2 * e->row + 1];
            tr -= xr * e->real - xi * e->imag;
            ti -= xr * e->imag + xi * e->real;
        }
        // The pivot's reciprocal is applied last, after all terms from higher rows are subtracted,
        // because in the transpose L serves as the upper factor and carries the diagonal.
        w[2 * i] = tr * pivot->real - ti * pivot->imag;
        w[2 * i + 1] = tr * pivot->imag + ti * pivot->real;
    }
    sparse_work_to(w, m->int_to_ext_row, size, 1, solution, isolution);
}

// Walks the element lists whatever packed_ready says. For the same matrix and right-hand side (14,
// 34), the forward pass leaves 14 and 34 - 14 * 2 = 6. Going back, 6 / 3 = 2 and (14 - 2 * 6) *
// 0.5 = 1, which gives (1, 2).
void sparse_solve_transposed(SparseMatrix *m, double *rhs, double *solution, double *irhs,
                             double *isolution)
{
    check_solvable(m);
    if (m->complex) {
        sparse_solve_transposed_complex(m, rhs, solution, irhs, isolution);
        return;
    }
    double *w = m->work;
    int32_t size = m->size;
    sparse_work_from(w, m->int_to_ext_col, size, 0, rhs, nullptr);
    for (int32_t i = 1; i <= size; i++) {
        double t = w[i];
        if (t == 0.0)
            continue;
        // The entry is used unscaled, since the forward factor here is the transpose of U with its
        // unit diagonal.
        for (MatrixElement *e = m->diag[i]->next_in_row; e; e = e->next_in_row)
            w[e->col] -= t * e->real;
    }
    for (int32_t i = size; i > 0; i--) {
        MatrixElement *pivot = m->diag[i];
        double t = w[i];
        for (MatrixElement *e = pivot->next_in_col; e; e = e->next_in_col)
            t -= w[e->row] * e->real;
        w[i] = t * pivot->real;
    }
    sparse_work_to(w, m->int_to_ext_row, size, 0, solution, nullptr);
}
