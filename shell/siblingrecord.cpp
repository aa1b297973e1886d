// Coded and long/short/text records of the sibling link. Every value ends at the next comma, so
// a text holding a comma arrives cut there; the marker is read without case, the field names
// as exact 4-byte words.
#include "shell/siblingrecord.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Builds and takes apart the comma-separated records. Each formatter first has the target choose
// the marker and returns before writing out if there is no receiver or the target is refused. Each
// parser copies the received text into the caller's parse buffer and cuts it there by overwriting
// separators with NUL, so the text pointer in a result is good only while that buffer is
// unchanged. The parsers accept only the marker "___PROBE,", while records for the waveform viewer
// go out with "___PROBX". Nothing is kept between calls.
static const char MARKER_OTHERS[] = "___PROBE";
static const char MARKER_VIEWER[] = "___PROBX";

// A text shorter than start fails at its NUL, which differs from the character expected there, so
// nothing is read past its end.
static bool starts_nocase(const char *text, const char *start)
{
    for (; *start; ++text, ++start) {
        unsigned char a = static_cast<unsigned char>(*text), b = static_cast<unsigned char>(*start);
        if (a >= 'a' && a <= 'z')
            a = static_cast<unsigned char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<unsigned char>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

// The receiver's marker: 'X' for the waveform viewer, 'E' for the others.
static SendStatus marker_of(uint32_t target, const char **marker, const char **error)
{
    if (target == TAG_VXAC) {
        *marker = MARKER_VIEWER;
        return SEND_READY;
    }
    if (target == TAG_VXAD || target == TAG_VXAB || target == TAG_ORVA) {
        *marker = MARKER_OTHERS;
        return SEND_READY;
    }
    // This status leaves *error untouched, so a caller must tell it from SEND_REFUSED before
    // reading the text.
    if (target == TAG_VXAA)
        return SEND_NO_CLIENT;
    *error = "Target Task is not running";
    return SEND_REFUSED;
}

static const char *field_name(uint32_t field)
{
    // Names are exactly four letters because the parser compares them as one 32-bit word, hence
    // "shor".
    return field == FIELD_LONG ? "long" : field == FIELD_TEXT ? "TEXT" : "shor";
}

SendStatus FormatOrvaEvent(char *out, uint32_t code, uint32_t target, int kind, uint32_t number,
                           const char *text, const char **error)
{
    const char *marker = nullptr;
    SendStatus status = marker_of(target, &marker, error);
    if (status != SEND_READY)
        return status;
    if (kind == RECORD_NUMBER) {
        // Code 5 with number 7 for the schematic editor gives "___PROBE,5,long:7,".
        std::snprintf(out, LINK_BUFFER_BYTES, "%s,%lu,%s:%lu,", marker, static_cast<unsigned long>(code),
                      field_name(FIELD_LONG), static_cast<unsigned long>(number));
        return SEND_READY;
    }
    if (kind != RECORD_TEXT) {
        *error = "Illegal data type for SendOrvaEvent";
        return SEND_REFUSED;
    }
    if (!text)
        text = "";
    // The limit fits the buffer exactly: marker 8, comma 1, code up to 10 digits, comma 1, "TEXT:"
    // 5 and the last comma 1 make 26, and 26 + 4070 is 4096, plus the NUL.
    if (std::strlen(text) > ORVA_TEXT_MAX) {
        *error = "String is too long for SendOrvaEvent";
        return SEND_REFUSED;
    }
    std::snprintf(out, LINK_BUFFER_BYTES, "%s,%lu,%s:%s,", marker, static_cast<unsigned long>(code),
                  field_name(FIELD_TEXT), text);
    return SEND_READY;
}

SendStatus FormatIpcEvent(char *out, uint32_t target, uint32_t longValue, int16_t shortValue,
                          const char *text, const char **error)
{
    const char *marker = nullptr;
    SendStatus status = marker_of(target, &marker, error);
    if (status != SEND_READY)
        return status;
    if (!text)
        text = "";
    // the short value goes out sign-extended and written unsigned: -1 is 4294967295
    unsigned wide = static_cast<unsigned>(static_cast<int32_t>(shortValue));
    char head[96];
    int headLength = std::snprintf(head, sizeof head, "%s,%s:%lu,%s:%u,%s:", marker, field_name(FIELD_LONG),
                                   static_cast<unsigned long>(longValue), field_name(FIELD_SHORT), wide,
                                   field_name(FIELD_TEXT));
    // The 8 covers the closing comma with some to spare. With the longest head, 46 characters, a
    // text of 4042 still passes and one of 4043 is refused.
    if (size_t(headLength) + std::strlen(text) + 8 > LINK_RECORD_MAX) {
        *error = "String is too long for SendIpcEvent";
        return SEND_REFUSED;
    }
    size_t textLength = std::strlen(text);
    std::memcpy(out, head, size_t(headLength));
    std::memcpy(out + headLength, text, textLength);
    out[size_t(headLength) + textLength] = ',';
    out[size_t(headLength) + textLength + 1] = '\0';
    return SEND_READY;
}

// Copies the record and checks its marker; the text after "___PROBE," or none.
static char *take_record(const char *received, char *parse, ParseBeep nearMiss, ParseBeep *beep)
{
    *beep = BEEP_NONE;
    // strncpy writes no terminator when the source fills the whole count, so the next line sets
    // it; parse must therefore hold LINK_RECORD_MAX + 1 bytes.
    std::strncpy(parse, received ? received : "", LINK_RECORD_MAX);
    parse[LINK_RECORD_MAX] = '\0';
    if (starts_nocase(parse, "___PROBE,"))
        return parse + 9;
    // "___PROBX,..." or a marker without its comma earns the caller's beep. A record with the
    // right marker but a bad body fails later without one.
    if (starts_nocase(parse, "___PROB"))
        *beep = nearMiss;
    return nullptr;
}

// Puts the first character in the low byte as LinkTag does, so the result compares directly with
// the FIELD_ constants. A NUL among the four bytes gives 0, which callers take as no name.
static uint32_t word_at(const char *p)
{
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        if (!p[i])
            return 0;
        word |= uint32_t(uint8_t(p[i])) << (8 * i);
    }
    return word;
}

// At cursor: the 4-byte field name, then after the next colon a value cut at the next comma.
// The value, with the cursor moved past its comma; none when the name or a separator is missing.
static char *take_field(char **cursor, uint32_t *name)
{
    *name = word_at(*cursor);
    if (!*name)
        return nullptr;
    // A nonzero word proves four characters are there, so cursor + 4 is at worst the terminator.
    // Only the first colon separates; later ones belong to the value.
    char *colon = std::strchr(*cursor + 4, ':');
    if (!colon)
        return nullptr;
    char *value = colon + 1;
    char *comma = std::strchr(value, ',');
    if (!comma)
        return nullptr;
    *comma = '\0';
    *cursor = comma + 1;
    return value;
}

int ParseOrvaEvent(const char *received, char *parse, OrvaEventRecord *out, ParseBeep *beep)
{
    char *cursor = take_record(received, parse, BEEP_CODED, beep);
    if (!cursor)
        return 0;
    char *comma = std::strchr(cursor, ',');
    if (!comma)
        return 0;
    *comma = '\0';
    uint32_t code = static_cast<uint32_t>(std::strtoul(cursor, nullptr, 10));
    cursor = comma + 1;
    uint32_t kind = 0;
    char *value = take_field(&cursor, &kind);
    // out is written only after every check has passed, so a rejected record leaves it as it was.
    if (!value || (kind != FIELD_TEXT && kind != FIELD_LONG))
        return 0;
    out->code = code;
    out->kind = kind;
    out->number = kind == FIELD_LONG ? static_cast<uint32_t>(std::strtoul(value, nullptr, 10)) : 0;
    out->text = kind == FIELD_TEXT ? value : nullptr;
    return 1;
}

int ParseIpcEvent(const char *received, char *parse, IpcEventRecord *out, ParseBeep *beep)
{
    char *cursor = take_record(received, parse, BEEP_IPC, beep);
    if (!cursor)
        return 0;
    // The fields must come in the order long, shor, TEXT; each take_field starts where the one
    // before left the cursor.
    uint32_t name = 0;
    char *longText = take_field(&cursor, &name);
    if (!longText || name != FIELD_LONG)
        return 0;
    char *shortText = take_field(&cursor, &name);
    if (!shortText || name != FIELD_SHORT)
        return 0;
    char *text = take_field(&cursor, &name);
    if (!text || name != FIELD_TEXT)
        return 0;
    out->longValue = static_cast<uint32_t>(std::strtoul(longText, nullptr, 10));
    // Undoes the sender's sign extension: 4294967295 cut to 16 bits is 65535, which reads as -1.
    out->shortValue = static_cast<int16_t>(static_cast<uint16_t>(std::strtoul(shortText, nullptr, 10)));
    out->text = text;
    return 1;
}
