// The A-device card parser: instance name, connections (scalar ports, [port lists], %type
// overrides, ~ inversion, null) and model name, into a code-model instance.
#include <cstring>

#include "base/vtmem.h"
#include "events/evtkernel.h"
#include "input/inpacard.h"
#include "input/inpsim.h"

namespace {

// Parentheses, commas and equals signs count as blanks, so "(1,2)" reads the same as "1 2".
bool separator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '(' || c == ')' ||
           c == ',' || c == '=';
}

// Each of these characters is a token by itself, even with no blank around it.
bool single(char c)
{
    return c == '%' || c == '<' || c == '>' || c == '[' || c == ']' || c == '~';
}

// The separators and the single-character tokens taken together. A character added to either of
// those functions has to be added here too, or it would be swallowed in the middle of a word.
bool ends_run(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '%' || c == '(' ||
           c == ')' || c == ',' || c == '<' || c == '=' || c == '>' || c == '[' || c == ']' || c == '~';
}

const char *skip_separators(const char *p)
{
    while (*p && separator(*p))
        p++;
    return p;
}

// Whether the card holds no further token after the cursor.
bool nothing_follows(const char *cursor)
{
    return *skip_separators(cursor) == '\0';
}

// One A card in the making: the cursor and present token, and what the card refers to.
struct ACard {
    SimCircuit *ckt;
    SymbolTables *tables;
    DeckCard *card;
    // Filled connection by connection as the card is read; a failed parse leaves it partly filled.
    CodeModelInstance *inst;
    CodeModelModel *model;
    // Already past the present token and the separators behind it. The model name closes the card,
    // so when nothing follows the cursor, the present token is taken for the model name and not
    // for a port.
    char *cursor;
    // Owned here and freed by the next call to next(), so text that has to last longer must be
    // copied first.
    char *token = nullptr;
    int kind = MIF_TOK_END;

    void next()
    {
        vtmem_free(&token);
        token = MIFclassify_token(&cursor, &kind);
    }
    // Adds the message to the card and ends its parse.
    bool fail(const char *message)
    {
        // The message is copied because callers pass literals. The result is false so that a
        // parsing step can report and give up in one return statement.
        inp_card_error(card, inp_copy_text(message));
        return false;
    }
};

// Reads the port type name after a "%" into type and name.
bool get_port_type(ACard &a, const CodeModelConnInfo &info, int *type, const char **typeName)
{
    if (nothing_follows(a.cursor))
        return a.fail("Missing connections on A device");
    a.next();
    if (a.kind != MIF_TOK_STRING)
        return a.fail("Invalid port type specifier");
    // The first matching name wins. The search has to finish before the next token is read, since
    // that frees the text being compared.
    int found = -1;
    for (int i = 0; i < info.allowedTypeCount && found < 0; i++)
        if (strcmp(info.allowedTypeNames[i], a.token) == 0)
            found = i;
    a.next();
    if (found < 0)
        return a.fail("Port type is invalid");
    *type = info.allowedTypes[found];
    *typeName = info.allowedTypeNames[found];
    return true;
}

// Enters a node name as a terminal and gives its interned name and equation number.
void enter_node(ACard &a, const char *text, char **name, int *number)
{
    // Insertion works on a private copy and may change the pointer, so the name is taken from copy
    // only after the call. A missing node gives equation number 0.
    char *copy = dup_string(text);
    CircuitNode *node = nullptr;
    inp_insert_term(a.ckt, &copy, a.tables, &node);
    *name = copy;
    *number = node ? node->number : 0;
}

// Reads one port of a connection, starting at the present token.
bool parse_port(ACard &a, int index, const CodeModelConnInfo &info, int type, const char *typeName)
{
    CodeModelConnection *conn = a.inst->conn[index];
    // The type arrives by value, so an override after "%" holds for this port alone and the next
    // port of an array starts from the connection's type again.
    if (a.kind == MIF_TOK_PERCENT && !get_port_type(a, info, &type, &typeName))
        return false;
    CodeModelPort *port = (CodeModelPort *)vtmem_calloc(1, sizeof(CodeModelPort));
    // The array of pointers grows by one per port and may move, but the ports themselves are
    // allocated separately and stay where they are. The port is attached before it is checked, so
    // null ports count toward size as well.
    conn->port = (CodeModelPort **)vtmem_realloc(conn->port, (size_t)(conn->size + 1) * sizeof(CodeModelPort *));
    conn->port[conn->size++] = port;
    port->type = type;
    // Points at the name in the connection descriptor; the port does not own it.
    port->typeName = (char *)typeName;

    if (a.kind == MIF_TOK_TILDE) {
        // Inversion has a meaning only for event-driven ports, so analog types refuse the tilde.
        if (type != MIF_DIGITAL && type != MIF_USER_DEFINED)
            return a.fail("ERROR - Tilde not allowed on analog nodes");
        port->invert = 1;
        a.next();
        // The tilde needs a node after it. If the token now present is the last on the card, it is
        // the model name and the port is missing.
        if (nothing_follows(a.cursor))
            return a.fail("ERROR - Not enough ports");
    }
    // A null port takes one token even for a differential type, so the second node is not read.
    if (a.kind == MIF_TOK_NULL) {
        if (!info.nullAllowed)
            return a.fail("NULL connection found where not allowed");
        port->isNull = 1;
        port->input.rvalue = 0.0;
        a.next();
        return true;
    }
    if (a.kind != MIF_TOK_STRING)
        return a.fail("ERROR - Expected node/instance identifier");

    // This type refers to a voltage source by name, so the token is entered as a name and creates
    // no node.
    if (type == MIF_VSOURCE_CURRENT) {
        char *name = dup_string(a.token);
        inp_insert_name(&name, a.tables);
        port->sourceName = name;
    } else if (mif_analog_type(type)) {
        enter_node(a, a.token, &port->node1, &port->eqNode1);
    } else if (type == MIF_DIGITAL || type == MIF_USER_DEFINED) {
        const char *error = nullptr;
        // The port was appended above, so its own position is size - 1.
        EVTadd_connection(a.ckt, a.inst, a.token, typeName, index, conn->size - 1, &error);
        if (error)
            return a.fail(error);
    } else {
        return a.fail("INTERNAL ERROR - Impossible connection type");
    }
    a.next();

    switch (type) {
    case MIF_VOLTAGE:
    case MIF_CURRENT:
    case MIF_CONDUCTANCE:
    case MIF_RESISTANCE:
        // A single-ended port is measured against ground, so its second node is filled in as "0"
        // without reading a token.
        enter_node(a, "0", &port->node2, &port->eqNode2);
        break;
    case MIF_DIFF_VOLTAGE:
    case MIF_DIFF_CURRENT:
    case MIF_DIFF_CONDUCTANCE:
    case MIF_DIFF_RESISTANCE:
        // A differential port needs a second name: tokens 3 and 4 give node1 3 and node2 4. If
        // this token is the last on the card it is the model name, and the port is incomplete.
        if (a.kind != MIF_TOK_STRING || nothing_follows(a.cursor))
            return a.fail("ERROR - Expected node identifier");
        enter_node(a, a.token, &port->node2, &port->eqNode2);
        a.next();
        break;
    default:
        break;
    }
    return true;
}

// Reads one connection starting at the present token and leaves the token after it present. The
// descriptor decides between a scalar port and a bracketed list.
bool parse_connection(ACard &a, int index, const CodeModelConnInfo &info)
{
    CodeModelConnection *conn = a.inst->conn[index];
    if (nothing_follows(a.cursor))
        return a.fail("Missing connections on A device");
    int type = info.defaultType;
    const char *typeName = info.defaultTypeName;
    // The flags add up over the connections, so an instance with both kinds ends up marked event
    // and analog.
    if (type == MIF_DIGITAL || type == MIF_USER_DEFINED)
        a.inst->event = a.model->event = 1;
    else
        a.inst->analog = a.model->analog = 1;

    // A null in place of the whole connection adds no ports and returns before isNull is cleared.
    if (a.kind == MIF_TOK_NULL) {
        if (!info.nullAllowed)
            return a.fail("NULL connection found where not allowed");
        a.next();
        return true;
    }
    conn->isNull = 0;
    if (!info.isArray) {
        if (a.kind == MIF_TOK_LBRACKET)
            return a.fail("ERROR - Scalar connection expected, [ found");
        if (a.kind == MIF_TOK_RBRACKET)
            return a.fail("ERROR - Unexpected ]");
        return parse_port(a, index, info, type, typeName);
    }
    // A type ahead of the bracket applies to the whole list, while one inside it applies to the
    // port it precedes.
    if (a.kind == MIF_TOK_PERCENT && !get_port_type(a, info, &type, &typeName))
        return false;
    if (a.kind != MIF_TOK_LBRACKET)
        return a.fail("Missing [, an array connection was expected");
    a.next();
    while (a.kind != MIF_TOK_RBRACKET) {
        // Without this test a list that was never closed would go on to take the model name as a
        // port.
        if (a.kind == MIF_TOK_END || nothing_follows(a.cursor))
            return a.fail("Missing ] in array connection");
        if (a.kind == MIF_TOK_LBRACKET)
            return a.fail("ERROR - Unexpected [ - Arrays of arrays not allowed");
        if (!parse_port(a, index, info, type, typeName))
            return false;
    }
    a.next();
    if (conn->size == 0)
        return a.fail("Array connection must have at least one port");
    return true;
}

// The port counts against the descriptors, and array parameters against their connections.
void check_sizes(ACard &a, const DeviceType *device)
{
    const CodeModelConnInfo *infos = mif_conn_info(device);
    for (int i = 0; i < a.inst->connCount; i++) {
        const CodeModelConnection *conn = a.inst->conn[i];
        const CodeModelConnInfo &info = infos[i];
        if (conn->isNull && !info.nullAllowed) {
            a.fail("Null found for connection where not allowed");
            return;
        }
        // Both bounds are inclusive: with a lower bound of 2, two ports pass and one is refused.
        // The first complaint ends the check.
        if (info.hasLowerBound && conn->size < info.lowerBound) {
            a.fail("Too few ports in connection");
            return;
        }
        if (info.hasUpperBound && conn->size > info.upperBound) {
            a.fail("Too many ports in connection");
            return;
        }
    }
    const CodeModelParamInfo *params = mif_param_info(device);
    for (int p = 0; p < a.model->paramCount; p++) {
        const CodeModelParamInfo &info = params[p];
        const CodeModelParamValue *value = a.model->param[p];
        // A defaulted array has no length given on the model, so it needs a connection to take its
        // size from. An array that was given must match its connection: three values against two
        // ports are refused.
        if (value->isDefault) {
            if (info.hasDefault && info.isArray && !info.sizedByConnection) {
                a.fail("Defaulted array parameter must have associated array connection.\n"
                       "     +\"Vector Bounds\" entry for this parameter in .IFS file must contain\n"
                       "     +the name of an input or output connector or an explicit value.");
                return;
            }
        } else if (info.isArray && info.sizedByConnection && info.connection >= 0 &&
                   info.connection < a.inst->connCount && value->size != a.inst->conn[info.connection]->size) {
            a.fail("Array parameter size on model does not match connection size");
            return;
        }
    }
}

}  // namespace

// Returns the next token as a copy the caller frees, or null at the end of the card. "[1 2]"
// yields "[", "1", "2" and "]". The cursor is left past any separators that follow.
char *MIFnext_token(char **cursor)
{
    const char *p = skip_separators(*cursor);
    if (!*p) {
        *cursor = (char *)p;
        return nullptr;
    }
    const char *start = p;
    const char *end;
    // A quoted token keeps its blanks and brackets but loses the quotes. If the closing quote is
    // missing, the token runs to the end of the card.
    if (*p == '"') {
        start = ++p;
        while (*p && *p != '"')
            p++;
        end = p;
        if (*p)
            p++;
    } else if (single(*p)) {
        end = ++p;
    } else {
        while (*p && !ends_run(*p))
            p++;
        end = p;
    }
    size_t length = (size_t)(end - start);
    char *token = (char *)vtmem_malloc(length + 1);
    memcpy(token, start, length);
    token[length] = '\0';
    *cursor = (char *)skip_separators(p);
    return token;
}

char *MIFclassify_token(char **cursor, int *kind)
{
    char *token = MIFnext_token(cursor);
    if (!token) {
        *kind = MIF_TOK_END;
        return nullptr;
    }
    switch (token[0]) {
    case '[': *kind = MIF_TOK_LBRACKET; break;
    case ']': *kind = MIF_TOK_RBRACKET; break;
    case '<': *kind = MIF_TOK_LCOMPLEX; break;
    case '>': *kind = MIF_TOK_RCOMPLEX; break;
    case '%': *kind = MIF_TOK_PERCENT; break;
    case '~': *kind = MIF_TOK_TILDE; break;
    // Just the exact lower-case word "null" marks an empty connection; any other word is a string.
    default: *kind = strcmp(token, "null") == 0 ? MIF_TOK_NULL : MIF_TOK_STRING; break;
    }
    return token;
}

// Reads the card in two passes: the first finds the model name at the end, the second parses the
// connections. The model has to come first because its device type's descriptors say how many
// connections there are and what each accepts.
void parse_a_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card)
{
    char *cursor = card->text;
    char *name = MIFnext_token(&cursor);
    if (!name)
        return;
    inp_insert_name(&name, tables);
    // Kept so that the second pass can start again right behind the instance name.
    char *afterName = cursor;

    char *modelName = nullptr;
    // The last token is the model name. For "a1 [1 2] 3 m1" the loop ends with m1, and parsing
    // then returns to "[1 2] 3 m1".
    for (char *token = MIFnext_token(&cursor); token; token = MIFnext_token(&cursor)) {
        vtmem_free(&modelName);
        modelName = token;
    }
    if (!modelName) {
        inp_card_error(card, inp_copy_text("Missing model on A type device"));
        return;
    }
    DeckModel *entry = nullptr;
    char *error = MIFget_model(ckt, modelName, &entry, tables);
    vtmem_free(&modelName);
    if (error) {
        // This text goes to the card as it came from MIFget_model, while the literals elsewhere
        // are copied first.
        inp_card_error(card, error);
        return;
    }
    // Has to precede the casts to the code-model types below, which hold only for such a device.
    if (!mif_is_code_model(entry->deviceType)) {
        inp_card_error(card, inp_copy_text("Invalid model type for A type device"));
        return;
    }

    Instance *made = nullptr;
    ErrorCode code = inp_sim()->newInstance(ckt, entry->model, &made, name);
    if (code) {
        // a duplicate name keeps the instance its first card made, untouched
        inp_card_error(card, inp_error_text(code));
        return;
    }
    ACard a{ckt, tables, card, (CodeModelInstance *)made, (CodeModelModel *)entry->model, afterName};
    // Prepares the instance's connections from the model, so it comes before connCount and conn
    // are used.
    MIFinit_inst(a.model, a.inst);

    const DeviceType *device = DEVices[entry->deviceType];
    const CodeModelConnInfo *infos = mif_conn_info(device);
    // Makes the first connection token present, as parse_connection expects on entry.
    a.next();
    bool ok = true;
    for (int i = 0; ok && i < a.inst->connCount; i++)
        ok = parse_connection(a, i, infos[i]);
    // After the last connection the present token should be the model name, with nothing behind
    // it.
    if (ok && !nothing_follows(a.cursor))
        ok = a.fail("Too many connections");
    vtmem_free(&a.token);
    // Sizes are compared only after a full parse, since a failed one leaves port counts that would
    // bring up further, misleading errors.
    if (ok)
        check_sizes(a, device);
}
