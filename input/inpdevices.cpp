// Device card parsers: one shared sequence of steps, driven by a row per card letter.
#include <cmath>
#include <cstring>

#include "base/vtmem.h"
#include "input/inpdefs.h"
#include "input/inpsim.h"

namespace {

// Tells parse_device which fields stand between the nodes and the keyword parameters. The kind is
// used twice: once to read the fields from the text, and again after the instance exists, to set
// on it what was read.
enum Extra {
    NO_EXTRA,
    CAP_VALUE,      // C: a number, or else the model name
    RES_VALUE,      // R: an optional number, then an optional model name
    CONTROL,        // F, H: controlling source name set as "control"
    SWITCH_CONTROL, // W: controlling source name, set after the instance is made; the model follows
    INDUCTORS,      // K: two inductor names
    SUBSTRATE,      // Q: an optional substrate node before the model
};

struct Letter {
    char letter;
    const char *deviceType;
    // Goes into the "not supported" message alone; lookups use deviceType. The two can differ, as
    // for O: LTRA is looked up, LossyXmissionLine is printed.
    const char *unsupportedName;
    int nodes;
    Extra extra;
    // True when a model word must follow the nodes and extra fields. C and R have false here
    // because their optional model name is read by the extra step.
    bool modelField;
    const char *defaultModel;
    // For C and R it is also the parameter that takes the value read ahead of the model. A letter
    // listed in VALUE_REQUIRED needs a keyword here, because names_keyword compares words with it.
    // M reports a leading number as an error instead.
    const char *leadingKeyword;  // null: a leading number is ignored
};

const Letter letters[] = {
    {'B', "ASRC", "Asource", 2, NO_EXTRA, false, "B", nullptr},
    {'C', "Capacitor", "Capacitor", 2, CAP_VALUE, false, "C", "capacitance"},
    {'D', "Diode", "Diode", 2, NO_EXTRA, true, "D", "area"},
    {'E', "VCVS", "VCVS", 4, NO_EXTRA, false, "E", "gain"},
    {'F', "CCCS", "CCCS", 2, CONTROL, false, "F", "gain"},
    {'G', "VCCS", "VCCS", 4, NO_EXTRA, false, "G", "gain"},
    {'H', "CCVS", "CCVS", 2, CONTROL, false, "H", "gain"},
    {'I', "Isource", "Isource", 2, NO_EXTRA, false, "I", "dc"},
    {'J', "JFET", "JFET", 3, NO_EXTRA, true, "J", "area"},
    {'K', "mutual", "mutual", 0, INDUCTORS, false, "K", "coefficient"},
    {'L', "Inductor", "Inductor", 2, NO_EXTRA, false, "L", "inductance"},
    {'M', "Mos1", "MOS1", 4, NO_EXTRA, true, "M", nullptr},
    {'O', "LTRA", "LossyXmissionLine", 4, NO_EXTRA, true, "O", nullptr},
    {'Q', "BJT", "BJT", 3, SUBSTRATE, true, "Q", "area"},
    {'R', "Resistor", "Resistor", 2, RES_VALUE, false, "R", "resistance"},
    {'S', "Switch", "Switch", 4, NO_EXTRA, true, "S", nullptr},
    {'T', "Tranline", "Tranline", 4, NO_EXTRA, false, "T", nullptr},
    {'U', "URC", "URC", 3, NO_EXTRA, true, "U", nullptr},
    {'V', "Vsource", "Vsource", 2, NO_EXTRA, false, "V", "dc"},
    {'W', "CSwitch", "CSwitch", 2, SWITCH_CONTROL, true, "W", nullptr},
    {'Z', "MES", "MES", 3, NO_EXTRA, true, "Z", "area"},
};

// The model types a MOSFET card accepts; the instance takes the model's type.
const char *const mos_types[] = {"Mos1", "Mos2", "Mos3", "BSIM1", "Mos5", "Mos6", "Mos8", "BSIM2"};

// Returns null for a letter without a row. parse_device uses the result unchecked, so a new
// parse_x_device wrapper needs its row in the table first.
const Letter *find_letter(char letter)
{
    for (const Letter &row : letters)
        if (row.letter == letter)
            return &row;
    return nullptr;
}

// Returns a new block that the caller hands on. The two characters of "%s" are counted in the
// length but replaced in the output, so a format with one "%s" fits with two bytes to spare.
char *format_message(const char *format, const char *word)
{
    size_t length = strlen(format) + strlen(word) + 1;
    char *text = (char *)vtmem_malloc(length);
    snprintf(text, length, format, word);
    return text;
}

// Every bit of needed must be set in the row's type; 0 accepts any row with the keyword, PV_ASK
// only those that can be asked for. The first match wins, and a null count pointer means no rows.
const ParmRow *find_instance_row(DeviceType *device, const char *keyword, uint32_t needed)
{
    int count = device->instanceParmCount ? *device->instanceParmCount : 0;
    for (int i = 0; i < count; i++) {
        const ParmRow &row = device->instanceParms[i];
        if ((row.type & needed) == needed && strcmp(row.keyword, keyword) == 0)
            return &row;
    }
    return nullptr;
}

// Letters index by their distance from 'A', so B is 1 and W is 22. Z would be 25 but takes the
// last slot, whatever the size of the array.
int default_model_slot(char letter)
{
    return letter == 'Z' ? INP_DEFAULT_MODELS - 1 : letter - 'A';
}

// The default model is made when the first card needs it and is then shared through its slot by
// later cards of the letter. E_EXISTS is not reported. If newModel leaves the slot null, null is
// returned and the next such card tries again.
Model *default_model(SimCircuit *ckt, SymbolTables *tables, const Letter &spec, int type,
                     DeckCard *card)
{
    Model **slot = &tables->defaultModels[default_model_slot(spec.letter)];
    if (!*slot) {
        char *name = dup_string(spec.defaultModel);
        inp_insert_name(&name, tables);
        ErrorCode error = inp_sim()->newModel(ckt, type, slot, name);
        if (error && error != E_EXISTS)
            inp_card_error(card, inp_error_text(error));
    }
    return *slot;
}

// Letters whose card means nothing without its value (leading number or keyword).
const char VALUE_REQUIRED[] = "EFGHKL";

// Whether a word of the text is the keyword.
bool names_keyword(char *text, const char *keyword)
{
    // The text pointer is a copy, so the caller's cursor stays where it was. Whole words are
    // compared, with case: for "vin gain 5" and the keyword "gain" the second word ends the
    // search.
    bool found = false;
    while (!found && *text) {
        char *word;
        inp_get_token(&text, &word, 1);
        found = strcmp(word, keyword) == 0;
        // Must be read before the word is freed. An empty word means that no further word can be
        // had, and stopping there keeps the loop from running on.
        bool end = !word[0];
        vtmem_free(&word);
        if (end)
            break;
    }
    return found;
}

// Reads a controlling source or inductor name; false, with the card's error, when it is missing.
bool read_instance_name(SimCircuit *ckt, SymbolTables *tables, DeckCard *card, char **cursor,
                        void **out, const char *what, const char *cardName)
{
    // Looks ahead on a copy of the cursor, because inp_get_value below has to read the same word
    // itself from the unmoved cursor.
    char *look = *cursor;
    char *word;
    inp_get_token(&look, &word, 1);
    bool missing = !word[0];
    vtmem_free(&word);
    if (missing) {
        // The fixed parts of the message take 25 characters and the terminator one more, so 32
        // covers them. Raise it if the wording grows.
        size_t length = strlen(what) + strlen(cardName) + 32;
        char *text = (char *)vtmem_malloc(length);
        snprintf(text, length, "Error: %s missing on %s card\n", what, cardName);
        inp_card_error(card, text);
        return false;
    }
    *out = inp_get_value(ckt, cursor, PV_INSTANCE, tables)->uValue;
    return true;
}

// Compares by device index, looking each name up again per call. A name with a negative index is
// not in this binary and is passed over, so it cannot match a negative type.
bool is_mos_type(int type)
{
    for (const char *name : mos_types) {
        int index = inp_find_device_type(name);
        if (index >= 0 && index == type)
            return true;
    }
    return false;
}

// Reads the whole front of the card before making the instance, so a missing node or name or an
// unfit model returns with no instance made; nodes and names inserted up to then stay. After that
// come the instance, its extra fields, its nodes and its parameters, and errors there are reported
// without undoing the instance. Only Q cards get a ground node.
void parse_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card, char letter,
                  CircuitNode *ground)
{
    const Letter &spec = *find_letter(letter);
    SimulatorInterface *sim = inp_sim();
    int type = inp_find_device_type(spec.deviceType);
    if (type < 0) {
        inp_card_error(card, format_message("Device type %s not supported by this binary\n",
                                            spec.unsupportedName));
        return;
    }

    char *cursor = card->text;
    char *name;
    inp_get_token(&cursor, &name, 1);
    // The name now belongs to the tables and is not freed here. It is used below for the instance
    // and for error messages.
    inp_insert_name(&name, tables);

    // At most four entries are used: four nodes from the table, or three and the substrate for Q.
    CircuitNode *nodes[5] = {};
    int nodeCount = spec.nodes;
    for (int i = 0; i < spec.nodes; i++) {
        char *token;
        inp_get_token(&cursor, &token, 1);
        if (!token[0]) {
            // an empty name would make a node nobody wrote
            vtmem_free(&token);
            inp_card_error(card, format_message("Error: too few nodes on %s card\n", name));
            return;
        }
        inp_insert_term(ckt, &token, tables, &nodes[i]);
    }

    // extra fields
    char *cursorAfterNodes = cursor;
    char *modelName = nullptr;
    void *controls[2] = {};
    double value = 0;
    // Kept apart from the value because 0 is a valid value. It is also true for a number that was
    // out of range, which arrives here as 0 with its fault noted.
    bool valueGiven = false;
    switch (spec.extra) {
    case CAP_VALUE:
        // In "c1 1 0 1p" the number is the value; in "c1 1 0 cmod" reading a number fails, the
        // cursor stays put and cmod becomes the model. After a number no model word is looked for.
        if (inp_read_number_token(&cursor, &value))
            valueGiven = true;
        else if (*cursor)
            inp_get_token(&cursor, &modelName, 1);
        break;
    case RES_VALUE:
        // Both parts may be left out. "r1 1 0 1k rmod" gives value and model, "r1 1 0 rmod" the
        // model alone, since a failed number read leaves the cursor on rmod.
        valueGiven = inp_read_number_token(&cursor, &value);
        if (*cursor)
            inp_get_token(&cursor, &modelName, 1);
        break;
    case CONTROL:
    case SWITCH_CONTROL:
        if (!read_instance_name(ckt, tables, card, &cursor, &controls[0], "controlling source", name))
            return;
        break;
    case INDUCTORS:
        // The || stops at the first missing name, so a card with neither name gets one error and
        // not two.
        if (!read_instance_name(ckt, tables, card, &cursor, &controls[0], "inductor name", name) ||
            !read_instance_name(ckt, tables, card, &cursor, &controls[1], "inductor name", name))
            return;
        break;
    case SUBSTRATE: {
        char *token;
        inp_get_token(&cursor, &token, 1);
        // Tells "q1 c b e mod" from "q1 c b e s mod". A known model name means that the substrate
        // was left out and is tied to ground; any other word is the substrate node, and the model
        // is read further down. The models must therefore be known before this card is parsed.
        if (inp_is_model_name(token)) {
            nodes[3] = ground;
            modelName = token;
        } else {
            inp_insert_term(ckt, &token, tables, &nodes[3]);
        }
        // Q binds four nodes whether the substrate was written or not.
        nodeCount = 4;
        break;
    }
    case NO_EXTRA:
        break;
    }
    // The test of modelName keeps a Q card whose model was already found above from reading one
    // word too many.
    if (spec.modelField && !modelName)
        inp_get_token(&cursor, &modelName, 1);

    // model
    Model *model = nullptr;
    // Parameters are looked up in the table of this type. It starts as the letter's own type and
    // becomes the model's, so an M card with a Mos3 model uses the Mos3 parameters.
    int instanceType = type;
    if (modelName) {
        inp_insert_name(&modelName, tables);
        DeckModel *entry = nullptr;
        inp_card_error(card, inp_get_model(ckt, modelName, &entry, tables));
        if (entry) {
            // The other letters need exactly their own type, while M accepts any type listed in
            // mos_types.
            bool fits = spec.letter == 'M' ? is_mos_type(entry->deviceType) : entry->deviceType == type;
            if (!fits) {
                inp_card_error(card, inp_copy_text("incorrect model type"));
                return;
            }
            model = entry->model;
            instanceType = entry->deviceType;
        }
    }
    // Reached when the card names no model, when the name was not found, or when its entry holds
    // no model.
    if (!model)
        model = default_model(ckt, tables, spec, type, card);

    Instance *inst = nullptr;
    ErrorCode error = sim->newInstance(ckt, model, &inst, name);
    if (error)
        inp_card_error(card, inp_error_text(error));
    // Comes after the report above, so a duplicate name is still flagged on its card before the
    // rest of the card is dropped.
    if (!inst || error == E_EXISTS)
        return;  // the first card of the name keeps its instance as it made it

    ParmValue parm = {};
    switch (spec.extra) {
    case CAP_VALUE:
    case RES_VALUE:
        if (valueGiven) {
            // Set ahead of the keyword parameters, so one that names the same parameter later on
            // the card is applied after it.
            parm.rValue = value;
            inp_card_error(card, inp_error_text(inp_set_inst_param(spec.leadingKeyword, &parm, ckt,
                                                                   instanceType, inst)));
        }
        break;
    case CONTROL:
    case SWITCH_CONTROL:
        parm.uValue = controls[0];
        // Looked up in the table of instanceType, like the other parameters; a type without a
        // "control" row yields E_BADPARM.
        inp_card_error(card, inp_error_text(inp_set_inst_param("control", &parm, ckt, instanceType, inst)));
        break;
    case INDUCTORS:
        parm.uValue = controls[0];
        inp_card_error(card, inp_error_text(inp_set_inst_param("inductor1", &parm, ckt, instanceType, inst)));
        parm.uValue = controls[1];
        inp_card_error(card, inp_error_text(inp_set_inst_param("inductor2", &parm, ckt, instanceType, inst)));
        break;
    default:
        break;
    }

    // Terminals count from 1 while the array counts from 0. K has no nodes and skips the loop.
    for (int i = 0; i < nodeCount; i++)
        inp_card_error(card, inp_error_text(sim->bindNode(ckt, inst, i + 1, nodes[i])));

    double leading = 0;
    int leadingGiven = 0;
    // Reads a number at the cursor first, then keyword and value pairs. In "d1 1 0 dmod 2" the
    // leading number is 2.
    inp_card_error(card, inp_parse_params(&cursor, ckt, instanceType, inst, &leading, &leadingGiven, tables));
    // Letters in VALUE_REQUIRED must show a leading number or their keyword. The search starts
    // right after the nodes, since the cursor is already past the parameters. The instance exists
    // by now; the card is only marked.
    if (!leadingGiven && !valueGiven && strchr(VALUE_REQUIRED, spec.letter) &&
        !names_keyword(cursorAfterNodes, spec.leadingKeyword))
        inp_card_error(card, format_message("Error: value missing on %s card\n", name));
    if (leadingGiven) {
        if (spec.letter == 'M') {
            inp_card_error(card, inp_copy_text(" error:  no unlabeled parameter permitted on mosfet\n"));
        } else if (spec.leadingKeyword) {
            // The leading number is set last, after the keyword parameters, so for "d1 1 0 dmod 2"
            // area becomes 2 in this step.
            parm = ParmValue{};
            parm.rValue = leading;
            inp_card_error(card, inp_error_text(inp_set_inst_param(spec.leadingKeyword, &parm, ckt,
                                                                   instanceType, inst)));
        }
    }
}

}  // namespace

// The first number of the card being parsed that could not be taken as written; the card loop
// reports it, so that a card is never run with an infinite or wrapped value.
static char *number_fault;

// Keeps the first fault until inp_take_number_fault collects it; later ones are dropped. The kind
// "number" at the word "1e999" is stored as "number 1e999": 12 characters and the terminator,
// which is what length allows for.
void inp_note_number_fault(const char *at, const char *kind)
{
    if (number_fault)
        return;
    char *cursor = (char *)at;
    char *word;
    inp_get_token(&cursor, &word, 1);
    size_t length = strlen(kind) + strlen(word) + 2;
    number_fault = (char *)vtmem_malloc(length);
    snprintf(number_fault, length, "%s %s", kind, word);
    vtmem_free(&word);
}

// Hands the noted fault over as a finished message and clears it, so it is reported once and the
// next card starts without one. Returns null when nothing was noted; otherwise the caller gets the
// new text.
char *inp_take_number_fault(const char *cardText)
{
    if (!number_fault)
        return nullptr;
    const char *end = cardText;
    // Finds the end of the card's first word, which names the card in the message. "%.*s" prints
    // just that many characters, so the card text need not be copied or cut.
    while (*end && *end != ' ' && *end != '\t')
        end++;
    int cardWord = (int)(end - cardText);
    // The fixed wording takes 30 characters and the terminator one, so 32 is close to the limit. A
    // longer wording needs a larger number.
    size_t length = strlen(number_fault) + (size_t)cardWord + 32;
    char *text = (char *)vtmem_malloc(length);
    snprintf(text, length, "Error: %s out of range on %.*s card\n", number_fault, cardWord, cardText);
    // number_fault must read as null after this, because inp_note_number_fault ignores new faults
    // while it is set.
    vtmem_free(&number_fault);
    return text;
}

// Returns 0 when no number stands at the cursor, 1 for a usable number and 2 for one that is not
// finite. With 0 the cursor is put back, so the caller can read the same text as a word. With 2
// the number is consumed, the value becomes 0 and the fault is noted. Callers that test for
// nonzero treat 2 as a number given.
int inp_read_number_token(char **cursor, double *value)
{
    char *start = *cursor;
    int error = 0;
    *value = inp_readnumber(cursor, &error, 1);
    if (error) {
        *cursor = start;
        return 0;
    }
    if (!std::isfinite(*value)) {
        inp_note_number_fault(start, "number");
        *value = 0;
        return 2;
    }
    return 1;
}

int inp_number_fault_noted()
{
    return number_fault != nullptr;
}

// Null when a number fault is already noted, since the card loop reports that one and a second
// message would repeat it.
char *inp_value_error()
{
    return number_fault ? nullptr : inp_error_text(E_PARMVAL);
}

// Sets parameters one by one and stops at the first failure, leaving the earlier ones set. It
// returns that error's text, or null when all went well or when the failure is a noted number
// fault. The leading number is only handed back; the caller decides which parameter it belongs to.
char *inp_parse_params(char **cursor, SimCircuit *ckt, int deviceType, Instance *inst,
                       double *leading, int *leadingGiven, SymbolTables *tables)
{
    *leadingGiven = inp_read_number_token(cursor, leading);
    DeviceType *device = DEVices[deviceType];
    while (**cursor) {
        char *token;
        inp_get_token(cursor, &token, 1);
        // Text may remain that yields no word; it ends the list instead of being reported as an
        // unknown parameter.
        if (!token[0]) {
            vtmem_free(&token);
            break;
        }
        const ParmRow *row = find_instance_row(device, token, 0);
        if (!row) {
            // Built before the token is freed, because the message copies its text.
            char *message = format_message(" unknown parameter (%s) \n", token);
            vtmem_free(&token);
            return message;
        }
        vtmem_free(&token);
        ParmValue *value = inp_get_value(ckt, cursor, row->type, tables);
        if (!value)
            return inp_value_error();
        ErrorCode error = inp_sim()->setInstanceParm(ckt, inst, row->id, value, nullptr);
        // Done before the error check so that the list is freed when setting it failed too. The
        // mask strips the other type bits, leaving the kind alone to compare.
        if ((row->type & PV_KINDMASK) == (PV_VECTOR | PV_REAL))
            vtmem_free(&value->v.vec.rVec);  // devices copy what they keep of a list
        if (error)
            return inp_error_text(error);
    }
    return nullptr;
}

// The type must be that of the instance, since row ids come from that type's table. A keyword not
// found there gives E_BADPARM without calling the simulator.
ErrorCode inp_set_inst_param(const char *keyword, ParmValue *value, SimCircuit *ckt,
                             int deviceType, Instance *inst)
{
    const ParmRow *row = find_instance_row(DEVices[deviceType], keyword, 0);
    if (!row)
        return E_BADPARM;
    return inp_sim()->setInstanceParm(ckt, inst, row->id, value, nullptr);
}

ErrorCode inp_ask_inst_param(const char *keyword, ParmValue *value, SimCircuit *ckt,
                             int *deviceType, char *instName, Instance **inst, void *simIface,
                             ParmValue *select)
{
    SimulatorInterface *sim = simIface ? (SimulatorInterface *)simIface : inp_sim();
    // Must come first: it fills in the device type and the instance that the table lookup and the
    // query below use.
    ErrorCode error = sim->findInstance(ckt, deviceType, inst, instName, nullptr, nullptr);
    if (error)
        return error;
    const ParmRow *row = find_instance_row(DEVices[*deviceType], keyword, PV_ASK);
    if (!row)
        return E_BADPARM;
    return sim->askInstanceParm(ckt, *inst, row->id, value, select);
}

// The wrappers from here on fix the card letter, which selects the row that steers parse_device.
// Ground is null because their rows never ask for a substrate.
void parse_b_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'B', nullptr); }
void parse_c_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'C', nullptr); }
void parse_d_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'D', nullptr); }
void parse_e_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'E', nullptr); }
void parse_f_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'F', nullptr); }
void parse_g_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'G', nullptr); }
void parse_h_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'H', nullptr); }
void parse_i_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'I', nullptr); }
void parse_j_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'J', nullptr); }
void parse_k_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'K', nullptr); }
void parse_l_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'L', nullptr); }
void parse_m_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'M', nullptr); }
void parse_o_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'O', nullptr); }
// The one wrapper with a ground node, which stands in for the substrate when the card leaves it
// out.
void parse_q_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card, CircuitNode *ground) { parse_device(ckt, tables, card, 'Q', ground); }
void parse_r_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'R', nullptr); }
void parse_s_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'S', nullptr); }
void parse_t_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'T', nullptr); }
void parse_u_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'U', nullptr); }
void parse_v_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'V', nullptr); }
void parse_w_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'W', nullptr); }
void parse_z_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card) { parse_device(ckt, tables, card, 'Z', nullptr); }
