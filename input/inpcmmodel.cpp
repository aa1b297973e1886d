// Code-model .model cards: the model is built on first use and its parameters read with the
// code-model value syntax (booleans, integers, reals, strings, <complex> and [arrays]).
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/ftnumber.h"
#include "base/vtmem.h"
#include "input/inpacard.h"
#include "input/inpsim.h"

// Builds an allocated message that the caller owns. Formats may hold only %s, at most two. The
// buffer counts the format's own %s characters too, so it is always large enough: "ab %s" with
// "xyz" gets 5 + 3 + 0 + 1 = 9 bytes and needs 7. With a single %s the empty second argument is
// ignored.
static char *format_text(const char *format, const char *first, const char *second = "")
{
    size_t length = strlen(format) + strlen(first) + strlen(second) + 1;
    char *text = (char *)vtmem_malloc(length);
    snprintf(text, length, format, first, second);
    return text;
}

// Accepts just the four lower-case spellings compared here. The -1 of a failure is nonzero, so
// callers must test the error and not the returned value.
int32_t MIFget_boolean(const char *token, const char **error)
{
    *error = nullptr;
    if (strcmp(token, "t") == 0 || strcmp(token, "true") == 0)
        return 1;
    if (strcmp(token, "f") == 0 || strcmp(token, "false") == 0)
        return 0;
    *error = "Bad boolean value";
    return -1;
}

// A whole token as a number with scale suffixes; false when it is none.
static bool read_number(const char *token, double *value)
{
    char *copy = dup_string(token);
    // The reader moves its cursor, so the start of the copy is kept apart for the release.
    char *cursor = copy;
    int failed = 0;
    *value = inp_readnumber(&cursor, &failed, 1);
    vtmem_free(&copy);
    return !failed;
}

// Tries a plain integer first and falls back on the scaled number reader. The 0 returned on
// failure is also a valid value; only the error tells them apart.
int32_t MIFget_integer(const char *token, const char **error)
{
    *error = nullptr;
    char *end = nullptr;
    // strtol reports overflow through errno but never clears it, so an old ERANGE would refuse a
    // good number.
    errno = 0;
    // Base 0 picks the radix from the prefix: "0x1f" gives 31 and "010" gives 8. A token that is
    // not used up to its end, such as "2.5", goes on to the number reader.
    long whole = strtol(token, &end, 0);
    if (*token && end && *end == '\0' && errno != ERANGE && whole >= INT32_MIN && whole <= INT32_MAX)
        return (int32_t)whole;
    double number;
    // The bound is tested before the cast, because converting an out-of-range double to an integer
    // is undefined. 2147483647.4 still rounds to the largest int32_t, while 2147483647.5 would
    // round one past it. 2.5 gives 3 and -2.5 gives -3.
    if (read_number(token, &number) && std::isfinite(number) && std::fabs(number) < 2147483647.5)
        return (int32_t)std::round(number);  // half away from zero
    *error = "Bad integer, octal, or hex value";
    return 0;
}

double MIFget_real(const char *token, const char **error)
{
    *error = nullptr;
    double number;
    if (read_number(token, &number))
        return number;
    *error = "Bad real value";
    return 0.0;
}

// Hands back the token itself, not a copy, so whoever takes the result also takes over the token's
// storage.
char *MIFget_string(char *token, const char **error)
{
    *error = nullptr;
    return token;
}

// The caller has already read the opening "<" and passes it with its kind; the two numbers and the
// closing ">" are taken from the cursor here. After an error the cursor has moved and the result
// may be partly filled.
void MIFget_complex(ParmComplex *result, const char *token, int kind, char **cursor, const char **error)
{
    *error = nullptr;
    const char *bad = "Bad complex value";
    if (kind != MIF_TOK_LCOMPLEX || strcmp(token, "<") != 0) {
        *error = bad;
        return;
    }
    double *parts[] = {&result->real, &result->imag};
    for (double *part : parts) {
        int partKind;
        char *text = MIFclassify_token(cursor, &partKind);
        // The kind is tested first, so read_number sees only string tokens and not the null text
        // met at the end of the card.
        bool ok = partKind == MIF_TOK_STRING && read_number(text, part);
        vtmem_free(&text);
        if (!ok) {
            *error = bad;
            return;
        }
    }
    int closeKind;
    char *text = MIFclassify_token(cursor, &closeKind);
    vtmem_free(&text);
    if (closeKind != MIF_TOK_RCOMPLEX)
        *error = bad;
}

// Frees what the static value of MIFgetValue holds for a type word.
static void free_value(ParmValue *value, uint32_t type)
{
    // The low byte holds the element type; the PV_VECTOR flag lies outside it and is tested
    // separately.
    uint32_t base = type & 0xff;
    if (type & PV_VECTOR) {
        if (base == PV_STRING)
            for (int i = 0; i < value->v.numValue; i++)
                ckt_release(value->v.vec.sVec[i]);
        // Releasing through rVec serves every element type, which relies on the vector pointers
        // sharing storage. Strings need the loop above first, since each element is an allocation
        // of its own.
        ckt_release(value->v.vec.rVec);
        value->v.numValue = 0;
    } else if (base == PV_STRING) {
        ckt_release(value->sValue);
    }
}

// Reads one scalar, or a bracketed list when the type has PV_VECTOR: "[1 2 3]" gives numValue 3.
// Strings and arrays in the result are allocated, so the caller must release them with free_value
// before the next call clears the static value and loses the pointers.
ParmValue *MIFgetValue(SimCircuit *, char **cursor, uint32_t type, SymbolTables *, const char **error)
{
    static ParmValue value;
    value = ParmValue{};
    *error = nullptr;
    bool array = (type & PV_VECTOR) != 0;
    uint32_t base = type & 0xff;
    int kind;
    if (array) {
        char *token = MIFclassify_token(cursor, &kind);
        vtmem_free(&token);
        if (kind != MIF_TOK_LBRACKET) {
            *error = "Array parameter expected - No array delimiter found";
            return nullptr;
        }
    }
    for (;;) {
        char *token = MIFclassify_token(cursor, &kind);
        if (kind == MIF_TOK_END) {
            *error = "Unexpected end of model card";
            break;
        }
        // A closing bracket ends the list only after at least one element, so "[]" is an error.
        if (array && kind == MIF_TOK_RBRACKET) {
            vtmem_free(&token);
            if (value.v.numValue >= 1)
                return &value;
            *error = "Array parameter must have at least one value";
            break;
        }
        CodeModelValue cell = {};
        switch (base) {
        case PV_FLAG: cell.bvalue = MIFget_boolean(token, error); break;
        case PV_INTEGER: cell.ivalue = MIFget_integer(token, error); break;
        case PV_REAL: cell.rvalue = MIFget_real(token, error); break;
        // The token becomes the value, so the pointer is cleared to keep the vtmem_free below from
        // releasing the string.
        case PV_STRING: cell.svalue = MIFget_string(token, error); token = nullptr; break;
        case PV_COMPLEX: {
            ParmComplex c = {};
            MIFget_complex(&c, token, kind, cursor, error);
            cell.cvalue = {c.real, c.imag};
            break;
        }
        default: *error = "Internal error - unexpected value type in MIFgetValue()"; break;
        }
        vtmem_free(&token);
        if (*error) {
            if (base == PV_STRING)
                ckt_release(cell.svalue);
            break;
        }
        if (!array) {
            switch (base) {
            // Flags were stored through bvalue and are read through ivalue, which relies on the
            // two sharing storage.
            case PV_FLAG:
            case PV_INTEGER: value.iValue = cell.ivalue; break;
            case PV_REAL: value.rValue = cell.rvalue; break;
            case PV_COMPLEX: value.cValue = {cell.cvalue.real, cell.cvalue.imag}; break;
            default: value.sValue = cell.svalue; break;
            }
            return &value;
        }
        // The array grows by one element per pass, starting from the null pointer of the cleared
        // value.
        int n = value.v.numValue;
        switch (base) {
        case PV_FLAG:
        case PV_INTEGER:
            value.v.vec.iVec = (int32_t *)vtmem_realloc(value.v.vec.iVec, (size_t)(n + 1) * sizeof(int32_t));
            value.v.vec.iVec[n] = cell.ivalue;
            break;
        case PV_REAL:
            value.v.vec.rVec = (double *)vtmem_realloc(value.v.vec.rVec, (size_t)(n + 1) * sizeof(double));
            value.v.vec.rVec[n] = cell.rvalue;
            break;
        case PV_COMPLEX:
            value.v.vec.cVec = (ParmComplex *)vtmem_realloc(value.v.vec.cVec, (size_t)(n + 1) * sizeof(ParmComplex));
            value.v.vec.cVec[n] = {cell.cvalue.real, cell.cvalue.imag};
            break;
        default:
            value.v.vec.sVec = (char **)vtmem_realloc(value.v.vec.sVec, (size_t)(n + 1) * sizeof(char *));
            value.v.vec.sVec[n] = cell.svalue;
            break;
        }
        // The count rises only after the slot is filled, so free_value never releases an unset
        // string pointer.
        value.v.numValue = n + 1;
    }
    // Every break from the loop ends here, and elements gathered before the fault are released.
    free_value(&value, type);
    return nullptr;
}

// Reads the .model card's parameters into the new model; the first value error ends it.
static char *read_model_card(SimCircuit *ckt, DeckModel *entry, SymbolTables *tables, char **warnings)
{
    const DeviceType *device = DEVices[entry->deviceType];
    int rowCount = device->modelParmCount ? *device->modelParmCount : 0;
    char *cursor = entry->card->text;
    for (int i = 0; i < 3; i++) {  // .model, the name, the type
        char *token;
        inp_get_token(&cursor, &token, 1);
        vtmem_free(&token);
    }
    for (;;) {
        char *token = MIFnext_token(&cursor);
        if (!token)
            return nullptr;
        const ParmRow *row = nullptr;
        for (int i = 0; i < rowCount && !row; i++)
            if (strcmp(device->modelParms[i].keyword, token) == 0)
                row = &device->modelParms[i];
        // An unknown word is a warning and does not stop the card. Only that word is skipped;
        // whatever follows it is looked up as a keyword next.
        if (!row) {
            *warnings = inp_join_errors(*warnings, format_text("unrecognized parameter (%s) - ignored\n", token));
            vtmem_free(&token);
            continue;
        }
        vtmem_free(&token);
        const char *error = nullptr;
        ParmValue *value = MIFgetValue(ckt, &cursor, row->type, tables, &error);
        // Warnings gathered so far stay with the caller, who has to free them.
        if (!value)
            return format_text("ERROR - model: %s - %s\n", entry->name, error);
        ErrorCode code = inp_sim()->setModelParm(ckt, entry->model, row->id, value);
        free_value(value, row->type);  // the model keeps copies
        if (code)
            return inp_error_text(code);
    }
}

// Finds the entry by exact name in the list built by pass 1 and makes its simulator model the
// first time it is asked for. Later calls find parsed set and return the same entry. On any error
// the entry given back stays null.
char *MIFget_model(SimCircuit *ckt, char *name, DeckModel **entryOut, SymbolTables *tables)
{
    *entryOut = nullptr;
    DeckModel *entry = inp_models;
    while (entry && strcmp(entry->name, name) != 0)
        entry = entry->next;
    if (!entry)
        return format_text(" ERROR - unable to find definition of model %s\n", name);
    // A negative type must stop here, since it is used below as an index into DEVices.
    if (entry->deviceType < 0)
        return format_text("Unknown device type for model %s \n", name);
    if (!entry->parsed) {
        ErrorCode code = inp_sim()->newModel(ckt, entry->deviceType, &entry->model, entry->name);
        if (code)
            return inp_error_text(code);
        // a record of another type has no code-model fields; the A card refuses it afterwards
        if (mif_is_code_model(entry->deviceType)) {
            const DeviceType *device = DEVices[entry->deviceType];
            CodeModelModel *model = (CodeModelModel *)entry->model;
            model->paramCount = device->cmParmCount ? *device->cmParmCount : 0;
            if (model->paramCount > 0)
                model->param = (CodeModelParamValue **)vtmem_calloc((size_t)model->paramCount,
                                                                    sizeof(CodeModelParamValue *));
            // The slots must exist before read_model_card passes values to setModelParm. Each
            // starts marked as default, so parameters the card leaves out are known as such.
            for (int i = 0; i < model->paramCount; i++) {
                model->param[i] = (CodeModelParamValue *)vtmem_calloc(1, sizeof(CodeModelParamValue));
                model->param[i]->isDefault = 1;
            }
        }
        char *warnings = nullptr;
        char *error = read_model_card(ckt, entry, tables, &warnings);
        // An error replaces the warnings, and parsed stays 0 because the card was not read to its
        // end.
        if (error) {
            vtmem_free(&warnings);
            return error;
        }
        entry->parsed = 1;
        // The card takes ownership of the warnings in place of its former text; without warnings
        // its error text becomes null.
        vtmem_free(&entry->card->errorText);
        entry->card->errorText = warnings;
    }
    *entryOut = entry;
    return nullptr;
}
