// Pass 1 of circuit building: the deck's .model cards become the model list of the parse, and
// the simulator model of an entry is made when a device card first uses it.
#include <cstring>
#include <string>
#include <unordered_map>

#include "base/vtmem.h"
#include "input/inpdefs.h"
#include "input/inpsim.h"

DeckModel *inp_models;

// The entries of the list by name, and the list's last link: a deck of many .model cards is
// walked neither for each card nor for each element that names a model.
static std::unordered_map<std::string, DeckModel *> models_by_name;
static DeckModel **models_end = &inp_models;

// Forgets the index when the list was emptied behind its back.
static void check_index()
{
    if (!inp_models && (models_end != &inp_models || !models_by_name.empty())) {
        models_by_name.clear();
        models_end = &inp_models;
    }
}

static char *format_message(const char *format, const char *word)
{
    size_t length = strlen(format) + strlen(word) + 1;
    char *text = (char *)vtmem_malloc(length);
    snprintf(text, length, format, word);
    return text;
}

int inp_find_device_type(const char *name)
{
    if (!name)
        return -1;
    SimulatorInterface *sim = inp_sim();
    int count = sim->numDevices;
    for (int i = 0; i < count && i < DEV_MAX_TYPES; i++)
        if (DEVices[i] && DEVices[i]->name && strcmp(DEVices[i]->name, name) == 0)
            return i;
    return -1;
}

char *inp_get_level(const char *text, int *level)
{
    *level = 1;
    const char *p = strstr(text, "level");
    if (!p)
        return nullptr;
    p += 5;
    while (*p == ' ' || *p == '\t' || *p == '(' || *p == ')' || *p == '+' || *p == ',' || *p == '=')
        p++;
    if (*p >= '1' && *p <= '9') {
        *level = *p - '0';  // one digit only
        return nullptr;
    }
    return inp_copy_text(" illegal argument to level parameter - level=1 assumed");
}

struct TypeWord {
    const char *word;
    const char *deviceType;
    const char *spelled;  // as the not-available message names it
};

static const TypeWord type_words[] = {
    {"npn", "BJT", "BJT"},        {"pnp", "BJT", "BJT"},
    {"d", "Diode", "Diode"},      {"njf", "JFET", "JFET"},
    {"pjf", "JFET", "JFET"},      {"nmf", "MES", "MES"},
    {"pmf", "MES", "MES"},        {"urc", "URC", "URC"},
    {"r", "Resistor", "Resistor"}, {"c", "Capacitor", "Capacitor"},
    {"sw", "Switch", "Switch"},   {"csw", "CSwitch", "CSwitch"},
    {"ltra", "LTRA", "LTRA"},
};

struct MosLevel {
    int level;
    const char *deviceType;
    const char *spelled;
};

static const MosLevel mos_levels[] = {
    {2, "Mos2", "MOS2"}, {3, "Mos3", "MOS3"}, {4, "BSIM1", "BSIM1"},
    {5, "BSIM2", "BSIM2"}, {6, "Mos6", "MOS6"}, {7, "Mos7", "MOS7"},
};

char *classify_model_card(SimCircuit *ckt, DeckCard *card, SymbolTables *tables)
{
    (void)ckt;
    char *cursor = card->text;
    char *token;
    inp_get_token(&cursor, &token, 1);  // .model
    vtmem_free(&token);
    char *name;
    inp_get_token(&cursor, &name, 1);
    inp_insert_name(&name, tables);
    char *word;
    inp_get_token(&cursor, &word, 1);

    const char *deviceType = nullptr;
    const char *spelled = nullptr;
    char *message = nullptr;
    for (const TypeWord &entry : type_words) {
        if (strcmp(entry.word, word) == 0) {
            deviceType = entry.deviceType;
            spelled = entry.spelled;
        }
    }
    if (strcmp(word, "nmos") == 0 || strcmp(word, "pmos") == 0) {
        int level;
        message = inp_get_level(cursor, &level);
        deviceType = "Mos1";
        spelled = "MOS1";
        for (const MosLevel &entry : mos_levels) {
            if (entry.level == level) {
                deviceType = entry.deviceType;
                spelled = entry.spelled;
            }
        }
    }

    int type;
    if (deviceType) {
        type = inp_find_device_type(deviceType);
        if (type < 0)
            message = inp_join_errors(message,
                                      format_message("Device type %s not available in this binary\n", spelled));
    } else {
        // any other word names a device type itself (code-model types)
        type = inp_find_device_type(word);
        if (type < 0) {
            message = inp_join_errors(message, format_message("Unknown model type %s - ignored\n", word));
            vtmem_free(&word);
            return message;
        }
    }
    vtmem_free(&word);
    if (inp_add_model(name, type, card) == E_EXISTS)
        message = inp_join_errors(message, inp_error_text(E_EXISTS));
    return message;
}

void inp_parse_models(SimCircuit *ckt, DeckCard *deck, SymbolTables *tables)
{
    for (DeckCard *card = deck; card; card = card->next) {
        const char *text = card->text;
        while (*text == ' ' || *text == '\t')
            text++;
        if (prefix(".model", text))
            inp_card_error(card, classify_model_card(ckt, card, tables));
    }
}

static DeckModel *find_model(const char *name)
{
    check_index();
    auto found = models_by_name.find(name);
    return found == models_by_name.end() ? nullptr : found->second;
}

ErrorCode inp_add_model(char *name, int deviceType, DeckCard *card)
{
    if (find_model(name))
        return E_EXISTS;  // a second .model of the same name is not used
    DeckModel *entry = (DeckModel *)vtmem_calloc(1, sizeof(DeckModel));
    entry->name = name;
    entry->deviceType = deviceType;
    entry->card = card;
    *models_end = entry;
    models_end = &entry->next;
    models_by_name.emplace(name, entry);
    return OK;
}

int inp_is_model_name(const char *word)
{
    return word && find_model(word) ? 1 : 0;
}

void inp_free_models()
{
    DeckModel *entry = inp_models;
    while (entry) {
        DeckModel *next = entry->next;
        vtmem_free(&entry);
        entry = next;
    }
    inp_models = nullptr;
    check_index();
}

// Reads the .model card's parameters into the new simulator model; a failed setting ends it.
static ErrorCode set_model_params(SimCircuit *ckt, DeckModel *entry, SymbolTables *tables,
                                  char **messages)
{
    SimulatorInterface *sim = inp_sim();
    DeviceType *device = DEVices[entry->deviceType];
    char *cursor = entry->card->text;
    char *token;
    for (int i = 0; i < 2; i++) {  // .model and the name
        inp_get_token(&cursor, &token, 1);
        vtmem_free(&token);
    }
    int rowCount = device->modelParmCount ? *device->modelParmCount : 0;
    while (*cursor) {
        inp_get_token(&cursor, &token, 1);
        if (!token[0]) {
            vtmem_free(&token);
            break;
        }
        const ParmRow *row = nullptr;
        for (int i = 0; i < rowCount; i++) {
            if (strcmp(device->modelParms[i].keyword, token) == 0) {
                row = &device->modelParms[i];
                break;
            }
        }
        if (row) {
            ParmValue *value = inp_get_value(ckt, &cursor, row->type, tables);
            if (!value && inp_number_fault_noted()) {
                vtmem_free(&token);  // the model card reports it
                continue;
            }
            ErrorCode error = value ? sim->setModelParm(ckt, entry->model, row->id, value) : E_PARMVAL;
            if (value && (row->type & PV_KINDMASK) == (PV_VECTOR | PV_REAL))
                vtmem_free(&value->v.vec.rVec);  // models copy what they keep of a list
            if (error) {
                vtmem_free(&token);
                return error;
            }
        }
        if (strcmp(token, "level") == 0) {
            inp_get_value(ckt, &cursor, PV_REAL, tables);  // the type word and level chose the type already
        } else if (!row) {
            *messages = inp_join_errors(*messages,
                                        format_message("unrecognized parameter (%s) - ignored\n", token));
        }
        vtmem_free(&token);
    }
    return OK;
}

char *inp_get_model(SimCircuit *ckt, char *modelName, DeckModel **entryOut, SymbolTables *tables)
{
    *entryOut = nullptr;
    DeckModel *entry = find_model(modelName);
    if (!entry)
        return format_message(" unable to find definition of model %s  \n", modelName);
    if (entry->deviceType < 0)
        return format_message("Unknown device type for model %s \n", modelName);
    if (!entry->parsed) {
        if (!entry->model) {
            ErrorCode error = inp_sim()->newModel(ckt, entry->deviceType, &entry->model, entry->name);
            if (error && error != E_EXISTS)
                return inp_error_text(error);
        }
        char *messages = nullptr;
        ErrorCode error = set_model_params(ckt, entry, tables, &messages);
        // a number that overflowed is the model card's error, whichever card used the model
        messages = inp_join_errors(messages, inp_take_number_fault(entry->card->text));
        if (error) {
            inp_card_error(entry->card, messages);
            return inp_error_text(error);
        }
        entry->parsed = 1;
        // what the type word and level left on the card stays with these messages
        entry->card->errorText = inp_join_errors(entry->card->errorText, messages);
    }
    *entryOut = entry;
    return nullptr;
}
