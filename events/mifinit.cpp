// The connection and instance-variable records of a new code-model instance, and the small
// helpers every code-model routine shares.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/vtmem.h"
#include "events/mifdefs.h"

// Prepares an instance for its first load from the tables of its device type. One record is
// allocated per connection and per variable, while the model's parameter array is shared rather
// than copied. The helpers beside it copy text, tell whether a type index belongs to a code model,
// and turn an input and an output port type into the kind of controlled source to stamp.
char *MIFcopy_string(const char *text)
{
    return text ? dup_string(text) : nullptr;
}

bool mif_is_code_model(int deviceType)
{
    return deviceType >= 0 && deviceType < DEVcount && DEVices[deviceType] &&
           DEVices[deviceType]->cmModelFunction;
}

// Types 5 and 6 sense a voltage but drive a current, and 7 and 8 do the reverse, so 5 into 5 gives
// MIF_VCCS and 7 into 7 gives MIF_CCVS. Type 4 is accepted as an input only.
int MIFsource_kind(int inputType, int outputType)
{
    bool voltageIn;
    switch (inputType) {
    case 0: case 1: case 5: case 6: voltageIn = true; break;
    case 2: case 3: case 4: case 7: case 8: voltageIn = false; break;
    default: return MIF_NO_SOURCE;
    }
    switch (outputType) {
    case 2: case 3: case 5: case 6: return voltageIn ? MIF_VCCS : MIF_CCCS;
    case 0: case 1: case 7: case 8: return voltageIn ? MIF_VCVS : MIF_CCVS;
    default: return MIF_NO_SOURCE;
    }
}

void MIFinit_inst(CodeModelModel *model, CodeModelInstance *inst)
{
    const DeviceType *type = DEVices[model->head.type];
    const CodeModelConnInfo *connInfo = mif_conn_info(type);
    int connCount = type->cmConnectionCount ? *type->cmConnectionCount : 0;
    inst->connCount = connCount;
    inst->conn = connCount ? (CodeModelConnection **)vtmem_calloc((size_t)connCount, sizeof *inst->conn) : nullptr;
    for (int i = 0; i < connCount; i++) {
        CodeModelConnection *conn = (CodeModelConnection *)vtmem_calloc(1, sizeof *conn);
        conn->name = connInfo[i].name;
        conn->description = connInfo[i].description;
        // Starts unconnected; stamp_ports skips the connection as long as this flag is set.
        conn->isNull = 1;
        switch (connInfo[i].direction) {
        case MIF_IN: conn->isInput = 1; break;
        case MIF_OUT: conn->isOutput = 1; break;
        case MIF_INOUT: conn->isInput = conn->isOutput = 1; break;
        default:
            // a library whose descriptor is this broken cannot be run at all
            std::printf("\nERROR - Impossible direction type in MIFinit_inst\n");
            std::exit(1);
        }
        inst->conn[i] = conn;
    }

    const CodeModelInstVarInfo *varInfo = mif_instvar_info(type);
    int varCount = type->cmInstVarCount ? *type->cmInstVarCount : 0;
    inst->instVarCount = varCount;
    inst->instVar = varCount ? (CodeModelInstVarValue **)vtmem_calloc((size_t)varCount, sizeof *inst->instVar) : nullptr;
    for (int i = 0; i < varCount; i++) {
        CodeModelInstVarValue *var = (CodeModelInstVarValue *)vtmem_calloc(1, sizeof *var);
        // A scalar gets its cell at once because give_value rejects a scalar without one.
        if (!varInfo[i].isArray) {
            var->size = 1;
            var->element = (CodeModelValue *)vtmem_calloc(1, sizeof(CodeModelValue));
        }
        inst->instVar[i] = var;
    }

    inst->paramCount = model->paramCount;
    // Owned by the model, so free_instance leaves it alone.
    inst->param = model->param;
    inst->initialized = 0;
    inst->analog = 0;
    inst->event = 0;
    inst->eventIndex = 0;
}
