// The part-parameter inquiry of the expression function param: instance first, then model.
#include "input/inpaskpart.h"

#include <cstring>

#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "input/inpsim.h"

// Compares keywords exactly, case included, and the first matching row wins. A device type with no
// table or no count gives null, the same answer as an unknown keyword.
static const ParmRow *find_row(const ParmRow *rows, const int *count, const char *keyword)
{
    if (!rows || !count)
        return nullptr;
    for (int k = 0; k < *count; k++)
        if (strcmp(rows[k].keyword, keyword) == 0)
            return &rows[k];
    return nullptr;
}

int inp_ask_part_param(char **name, const char *keyword, ParmValue *result)
{
    if (!ft_curckt || !ft_curckt->ckt || !ft_curckt->symbols || !name || !*name || !keyword)
        return -1;
    SimCircuit *ckt = ft_curckt->ckt;
    char *uid = inp_find_name(*name, ft_curckt->symbols);  // a name not in the table names no part
    if (!uid)
        return -1;
    SimulatorInterface *sim = inp_sim();

    int type = -1;
    Instance *inst = nullptr;
    // The instance search settles the matter once it succeeds: a keyword missing from the instance
    // table gives -1 without a look at a model of the same name.
    if (sim->findInstance(ckt, &type, &inst, uid, nullptr, nullptr) == OK && inst) {
        const DeviceType *dev = DEVices[type];
        const ParmRow *row = find_row(dev->instanceParms, dev->instanceParmCount, keyword);
        if (!row)
            return -1;
        // The value is asked into a local, so the caller's result stays untouched when the inquiry
        // fails.
        ParmValue value{};
        if (sim->askInstanceParm(ckt, inst, row->id, &value, nullptr) != OK)
            return -1;
        *result = value;
        return row->id;
    }
    // The instance search was handed the address of type, so it is set back to -1 before the model
    // search uses it.
    type = -1;
    Model *model = nullptr;
    if (sim->findModel(ckt, &type, &model, uid) == OK && model) {
        const DeviceType *dev = DEVices[type];
        const ParmRow *row = find_row(dev->modelParms, dev->modelParmCount, keyword);
        if (!row)
            return -1;
        ParmValue value{};
        if (sim->askModelParm(ckt, model, row->id, &value) != OK)
            return -1;
        *result = value;
        return row->id;
    }
    return -1;
}
