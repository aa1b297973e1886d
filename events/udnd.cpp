// The built-in node type "d": 12-state digital values, a state (0, 1, unknown) and a strength
// (strong, resistive, high impedance, undetermined), coded strength * 3 + state.
#include <cstdint>
#include <cstring>

#include "base/vtmem.h"
#include "events/cmdigital.h"
#include "events/udninfo.h"

namespace {

// Implements the value routines of digital node type "d" and gathers them in UDNd_info. A value is
// a state and a strength; the two are packed into one code from 0 to 11 that indexes both the
// names here and the rows and columns of the resolve table. Several drivers are folded through
// that table one after another.
const char *const code_names[12] = {"0s", "1s", "Us", "0r", "1r", "Ur", "0z", "1z", "Uz", "0u", "1u", "Uu"};

// Row: the result so far, column: the next driver, both as codes.
const int8_t resolve_table[12][12] = {
    {0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 2, 2},
    {2, 1, 2, 1, 1, 1, 1, 1, 1, 2, 1, 1},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
    {0, 1, 2, 3, 5, 5, 3, 3, 3, 9, 11, 11},
    {0, 1, 2, 5, 4, 5, 4, 4, 4, 11, 10, 11},
    {0, 1, 2, 5, 5, 5, 5, 5, 5, 11, 11, 11},
    {0, 1, 2, 3, 4, 5, 6, 8, 8, 9, 11, 11},
    {0, 1, 2, 3, 4, 5, 8, 7, 8, 11, 10, 11},
    {0, 1, 2, 3, 4, 5, 8, 8, 8, 11, 11, 11},
    {0, 2, 2, 9, 11, 11, 9, 11, 11, 9, 11, 11},
    {2, 1, 2, 11, 10, 11, 11, 10, 11, 11, 10, 11},
    {2, 1, 2, 11, 11, 11, 11, 11, 11, 11, 11, 11},
};

// State 2 at strength 1 gives 5, which is "Ur".
int code_of(const DigitalValue *v)
{
    return v->strength * 3 + v->state;
}

// Both parts are tested, since the code alone can mislead: state 4 at strength 0 also gives 4, the
// code of "1r".
bool valid(const DigitalValue *v)
{
    return v->state >= 0 && v->state <= 2 && v->strength >= 0 && v->strength <= 3;
}

}  // namespace

void udn_d_create(void **value)
{
    *value = vtmem_calloc(1, sizeof(DigitalValue));
}

void udn_d_release(void *) {}

void udn_d_initialize(void *value)
{
    DigitalValue *v = (DigitalValue *)value;
    v->state = DIGITAL_ZERO;
    v->strength = DIGITAL_UNDETERMINED;
}

// Unknown stays unknown, and the strength is kept.
void udn_d_invert(void *value)
{
    DigitalValue *v = (DigitalValue *)value;
    if (v->state == 0)
        v->state = 1;
    else if (v->state == 1)
        v->state = 0;
}

void udn_d_copy(void *source, void *destination)
{
    *(DigitalValue *)destination = *(DigitalValue *)source;
}

// Needs at least one driver, as the first is copied before the count is looked at. Drivers 0r, 1r
// and 1s run from code 3 to 5 (Ur) and then to 1, so the strong one wins; 0s against 1s gives 2
// (Us).
void udn_d_resolve(int count, void **drivers, void *result)
{
    DigitalValue *out = (DigitalValue *)result;
    *out = *(DigitalValue *)drivers[0];
    if (count < 2)
        return;
    // an out-of-range driver would index past the table: it leaves the running code as it is
    int code = code_of(out);
    for (int i = 1; i < count; i++) {
        const DigitalValue *next = (const DigitalValue *)drivers[i];
        if (code >= 0 && code < 12 && valid(next))
            code = resolve_table[code][code_of(next)];
    }
    // Undoes the packing of code_of: 11 splits into state 2 and strength 3.
    out->state = code % 3;
    out->strength = code / 3;
}

// Strength counts too, so 0s and 0r are different values.
void udn_d_compare(void *first, void *second, int *equal)
{
    const DigitalValue *a = (const DigitalValue *)first;
    const DigitalValue *b = (const DigitalValue *)second;
    *equal = a->state == b->state && a->strength == b->strength;
}

// Member "strength" plots the strength; another name, or null, plots the state, with unknown
// halfway at 0.5. An out-of-range value leaves *result untouched, so the caller should set it
// beforehand.
void udn_d_plot_value(void *value, const char *member, double *result)
{
    const DigitalValue *v = (const DigitalValue *)value;
    if (member && std::strcmp(member, "strength") == 0) {
        static const double strengths[4] = {0.1, 0.6, 1.1, -0.4};
        if (v->strength >= 0 && v->strength <= 3)
            *result = strengths[v->strength];
        return;
    }
    static const double states[3] = {0.0, 1.0, 0.5};
    if (v->state >= 0 && v->state <= 2)
        *result = states[v->state];
}

// The text is constant and must not be freed or changed. Without a known member the two-letter
// name is given: state 1 at strength 2 prints "1z". Out-of-range parts print as question marks.
void udn_d_print_value(void *value, const char *member, char **text)
{
    const DigitalValue *v = (const DigitalValue *)value;
    if (member && std::strcmp(member, "state") == 0) {
        static const char *const states[3] = {"0", "1", "U"};
        *text = (char *)(v->state >= 0 && v->state <= 2 ? states[v->state] : "?");
    } else if (member && std::strcmp(member, "strength") == 0) {
        static const char *const strengths[4] = {"s", "r", "z", "u"};
        *text = (char *)(v->strength >= 0 && v->strength <= 3 ? strengths[v->strength] : "?");
    } else {
        int code = code_of(v);
        *text = (char *)(code >= 0 && code < 12 ? code_names[code] : "??");
    }
}

// Both words are stored little-endian on every target this program builds for.
void udn_d_ipc_value(void *value, void **bytes, int *length)
{
    *bytes = value;
    *length = (int)sizeof(DigitalValue);
}

// The entries are matched by position, so their order must follow the fields of UdnInfo.
UdnInfo UDNd_info = {
    "d",
    "12 state digital data",
    udn_d_create,
    udn_d_release,
    udn_d_initialize,
    udn_d_invert,
    udn_d_copy,
    udn_d_resolve,
    udn_d_compare,
    udn_d_plot_value,
    udn_d_print_value,
    udn_d_ipc_value,
};
