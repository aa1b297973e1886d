// Lossless transmission line set-up (equations, history, matrix cells, defaults), temperature
// pass, and the release of its equations, histories and records.
#include <initializer_list>

#include "devices/elements/tranline/tradefs.h"
#include "kernel/smpdefs.h"

// Entries a fresh history has room for; accept grows it by as many at a time.
constexpr int TRA_HISTORY_CHUNK = 5;

// Makes two branch rows and two internal nodes per line, then a new history, then the matrix
// cells, then the defaults. Any failure returns at once, leaving earlier lines set up. The device
// record also uses this routine for pole-zero set-up.
ErrorCode TRAsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<TRAinstance *>(i);
            ErrorCode err;
            // The four equation numbers must exist before the cell table below, which uses them as
            // rows and columns.
            if ((err = elem_make_volt_equation(ckt, &here->br1, here->head.name, "i1")) != OK) return err;
            if ((err = elem_make_volt_equation(ckt, &here->br2, here->head.name, "i2")) != OK) return err;
            if ((err = elem_make_volt_equation(ckt, &here->int1, here->head.name, "int1")) != OK) return err;
            if ((err = elem_make_volt_equation(ckt, &here->int2, here->head.name, "int2")) != OK) return err;

            // a set-up after a run starts from a fresh history
            ckt_release(here->history);
            here->history = static_cast<double *>(vtmem_calloc(3 * TRA_HISTORY_CHUNK, sizeof(double)));
            if (!here->history) return E_NOMEM;
            // Capacity is the last usable index, not a count: room for 5 entries of 3 doubles
            // gives 4.
            here->historyCapacity = TRA_HISTORY_CHUNK - 1;
            // Entries 0 to 2 count as present from the start, since the interpolation needs three
            // points; they are zero until the first transient load fills them.
            here->historyLast = 2;

            const int p1 = here->head.nodes[0], n1 = here->head.nodes[1];
            const int p2 = here->head.nodes[2], n2 = here->head.nodes[3];
            const int b1 = here->br1, b2 = here->br2, i1 = here->int1, i2 = here->int2;
            struct Cell {
                double **ptr;
                int row, col;
            };
            // Of these 22 cells, 16 are the ones load_ends stamps for each end by itself; the
            // other six couple a branch row to the far end's terminals and branch, and are stamped
            // by the DC and AC loads.
            const Cell cells[] = {
                {&here->br1Br2Ptr, b1, b2},   {&here->br1Int1Ptr, b1, i1},  {&here->br1Neg1Ptr, b1, n1},
                {&here->br1Neg2Ptr, b1, n2},  {&here->br1Pos2Ptr, b1, p2},  {&here->br2Br1Ptr, b2, b1},
                {&here->br2Int2Ptr, b2, i2},  {&here->br2Neg1Ptr, b2, n1},  {&here->br2Neg2Ptr, b2, n2},
                {&here->br2Pos1Ptr, b2, p1},  {&here->int1Br1Ptr, i1, b1},  {&here->int1Int1Ptr, i1, i1},
                {&here->int1Pos1Ptr, i1, p1}, {&here->int2Br2Ptr, i2, b2},  {&here->int2Int2Ptr, i2, i2},
                {&here->int2Pos2Ptr, i2, p2}, {&here->neg1Br1Ptr, n1, b1},  {&here->neg2Br2Ptr, n2, b2},
                {&here->pos1Int1Ptr, p1, i1}, {&here->pos1Pos1Ptr, p1, p1}, {&here->pos2Int2Ptr, p2, i2},
                {&here->pos2Pos2Ptr, p2, p2},
            };
            for (const Cell &c : cells)
                if (!(*c.ptr = smp_element(matrix, c.row, c.col))) return E_NOMEM;

            // These defaults leave the given bits clear. With neither nl nor f on the card,
            // TRAtemp gets a delay of 0.25 / 1e9 = 2.5e-10 s.
            if (!(here->given & TRA_GIVEN_NL)) here->nl = 0.25;
            if (!(here->given & TRA_GIVEN_F)) here->f = 1e9;
            if (!(here->given & TRA_GIVEN_REL)) here->rel = 0.95;
            if (!(here->given & TRA_GIVEN_ABS)) here->abs = 1.0;
            // There is no default for z0, and TRAtemp divides by it.
            if (!(here->given & TRA_GIVEN_Z0)) {
                elem_message(2, "%s: transmission line z0 must be given", here->head.name);
                return E_BADPARM;
            }
        }
    }
    return OK;
}

// Must run before any load, which reads conductance and td. A td from the card takes precedence
// over nl and f.
ErrorCode TRAtemp(Model *models, SimCircuit *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<TRAinstance *>(i);
            if (!(here->given & TRA_GIVEN_TD)) here->td = here->nl / here->f;
            here->conductance = 1.0 / here->z0;
        }
    }
    return OK;
}

ErrorCode TRAunsetup(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<TRAinstance *>(i);
            for (int32_t *number : {&here->br1, &here->br2, &here->int1, &here->int2}) {
                // Zero marks a number that is not held. Clearing it after the deletion keeps a
                // second call from deleting the same node again.
                if (*number) {
                    ckt_delete_node(ckt, *number);
                    *number = 0;
                }
            }
            ckt_release(here->history);
            // With historyLast at 0, asking for the delays yields an empty vector.
            here->historyLast = here->historyCapacity = 0;
        }
    }
    return OK;
}

ErrorCode TRAdestroy(Model **models)
{
    // Histories are allocated apart from the instance records, so they are released first, while
    // the records that point to them can still be walked.
    for (Model *m = *models; m; m = m->next)
        for (Instance *i = m->instances; i; i = i->next)
            ckt_release(reinterpret_cast<TRAinstance *>(i)->history);
    return elem_destroy(models);
}
