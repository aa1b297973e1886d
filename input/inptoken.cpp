// Typed values: what every card parser reads a card's values with (its tokens are base's).
#include <cstdint>
#include <cstring>

#include "base/vtmem.h"
#include "input/inpdefs.h"
#include "input/inpfront.h"
#include "input/inpsim.h"
#include "input/ptree.h"

// Reads one value of the requested type at the cursor, sending nodes and instance names through
// the symbol tables and expressions through the tree builder. The result sits in one static
// record, so it must be used or copied before the next call overwrites it. Null means a refused
// number, an expression without a tree or an unsupported type.
ParmValue *inp_get_value(SimCircuit *ckt, char **cursor, uint32_t type, SymbolTables *tables)
{
    static ParmValue value;
    value = ParmValue{};
    double number;
    char *token;
    switch (type & PV_KINDMASK) {
    case PV_FLAG:
        value.iValue = 1;
        return &value;
    case PV_INTEGER: {
        // a word that is no number is refused rather than read as 0
        char *start = *cursor;
        if (inp_read_number_token(cursor, &number) != 1)
            return nullptr;
        // The negated form also refuses NaN, for which both comparisons are false. Fractions are
        // cut off below: 2.7 becomes 2.
        if (!(number >= INT32_MIN && number <= INT32_MAX)) {
            inp_note_number_fault(start, "integer");
            return nullptr;
        }
        value.iValue = (int32_t)number;
        return &value;
    }
    case PV_REAL:
        if (inp_read_number_token(cursor, &number) != 1)
            return nullptr;
        value.rValue = number;
        return &value;
    case PV_NODE:
        inp_get_token(cursor, &token, 1);
        inp_insert_term(ckt, &token, tables, &value.nValue);
        return &value;
    case PV_STRING:
        inp_get_token(cursor, &token, 1);
        value.sValue = token;
        return &value;
    case PV_INSTANCE:
        inp_get_token(cursor, &token, 1);
        // An already known name is a normal outcome; token then points to the stored string.
        inp_insert_name(&token, tables);
        value.uValue = token;
        return &value;
    case PV_PARSETREE:
        ptree_build(cursor, &value.tValue, ckt, tables);
        return value.tValue ? &value : nullptr;
    case PV_VECTOR | PV_REAL: {
        int count = 0;
        double *list = nullptr;
        while (inp_read_number_token(cursor, &number)) {
            size_t size = (size_t)(count + 1) * sizeof(double);
            list = (double *)(list ? vtmem_realloc(list, size) : vtmem_malloc(size));
            list[count++] = number;
        }
        // No numbers at all gives count 0 and a null list, yet still a non-null result.
        value.v.numValue = count;
        value.v.vec.rVec = list;
        return &value;
    }
    default:
        return nullptr;
    }
}
