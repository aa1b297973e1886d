// The variables that are settings of the program: the switches they steer, the debug classes,
// and cp_usrset, which decides whether a variable is recorded, refused, handled or passed to
// the simulator as an option.
#include "base/cpvariable.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/cpseams.h"
#include "base/ftnumber.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"

// Applies a front-end variable to the program and tells cp_vset and cp_remvar what to do with its
// record. cp_usrset matches the name, changes the globals below or calls a slot of cp_seams, and
// then, unless the name has already been settled, asks the current plot and the simulator about
// it. The number it returns decides where the record ends up, so both callers must agree with it
// on the meaning. cp_noglob, cp_nonomatch, cp_noclobber and cp_maxhistlength are not touched here;
// react_to_name changes them just before the call.
int32_t cp_noglob = 1;
int32_t cp_nonomatch = 0;
int32_t cp_noclobber = 0;
int32_t cp_maxhistlength = 1000;
int32_t cp_unixcom = 0;
int32_t ft_acctflag = 0;
int32_t ft_listflag = 0;
int32_t ft_nodeflag = 0;
int32_t ft_optsflag = 0;
int32_t ft_nopage = 0;
int32_t ft_strictnumparse = 0;
// The same -1 that digits_setting writes to restore the default; the two must stay alike.
int32_t ft_rawfileprec = -1;
int g_degree_units = 0;
char *cp_program = nullptr;
char *ft_rawfile = nullptr;
DebugClasses ft_debug = {};

// The text may be cp_program itself, which replace_text frees when "program" is set again, so a
// caller must not keep the pointer.
const char *cp_programname()
{
    return cp_program ? cp_program : "Voltrax4";
}

// Only raises flags: a call with "parser" and then one with "eval" leaves both at 1. The table
// holds member pointers, so a new class needs a field in DebugClasses and one row here. A null or
// unknown class changes no flag.
void ft_setdebug(const char *debugClass)
{
    struct Row {
        const char *name;
        int32_t DebugClasses::*flag;
    };
    static const Row rows[] = {
        {"siminterface", &DebugClasses::siminterface}, {"cshpar", &DebugClasses::cshpar},
        {"parser", &DebugClasses::parser},             {"eval", &DebugClasses::eval},
        {"vecdb", &DebugClasses::vecdb},               {"graf", &DebugClasses::graf},
        {"ginterface", &DebugClasses::ginterface},     {"control", &DebugClasses::control},
        {"async", &DebugClasses::async},
    };
    for (const Row &row : rows) {
        if (debugClass && std::strcmp(debugClass, row.name) == 0) {
            ft_debug.*row.flag = 1;
            return;
        }
    }
    StreamPrintf(ErrorStream, "Warning: no such debug class %s\n", debugClass ? debugClass : "");
}

// Converts toward zero, so 7.9 gives 7 and -2.7 gives -2. The bounds are tested before the cast
// because converting an out-of-range double is undefined; a NaN fails both tests and becomes 0.
static int32_t integer_part(double value)
{
    if (value >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (value <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    return value == value ? static_cast<int32_t>(value) : 0;
}

// "rawfileprec" and "numdgt": a boolean being unset restores the default; a number or a real
// being set gives the digits; unsetting a number or a real leaves the digits as they are.
static bool digits_setting(const Variable *var, int setting, int32_t *digits)
{
    if (var->type == VAR_BOOL && !setting) {
        *digits = -1;
        return true;
    }
    if (!setting && (var->type == VAR_NUMBER || var->type == VAR_REAL))
        return true;
    if (var->type == VAR_REAL) {
        *digits = integer_part(var->value.real);
        return true;
    }
    if (var->type == VAR_NUMBER) {
        *digits = var->value.number;
        return true;
    }
    // Reached by a string, a list or a boolean being set; the digits are untouched and the caller
    // prints the complaint.
    return false;
}

// The setting gets its own copy, because the variable's record is changed and freed independently
// of it. A type other than a string leaves the old text in place.
static void replace_text(char **place, const Variable *var)
{
    if (var->type != VAR_STRING)
        return;
    char *copy = dup_string(var->value.string ? var->value.string : "");
    vtmem_free(place);
    *place = copy;
}

// Answers 1 to record the variable in cp_variables, 2 to refuse it as read-only, 3 when it is
// dealt with and nothing is to be recorded, 4 when it belongs in the current circuit's option
// list, and 5 when the simulator took it but there is no such list. The record stays the caller's;
// setting is 1 for set and 0 for unset.
int cp_usrset(Variable *var, int setting)
{
    const char *name = var->name ? var->name : "";
    auto is = [name](const char *word) { return std::strcmp(name, word) == 0; };

    if (is("debug")) {
        if (var->type == VAR_BOOL) {
            // async is carried over, so the boolean form switches the other classes together and
            // leaves this one alone.
            int32_t async = ft_debug.async;
            ft_debug.siminterface = ft_debug.cshpar = ft_debug.parser = ft_debug.eval =
                ft_debug.vecdb = ft_debug.graf = ft_debug.ginterface = ft_debug.control = setting;
            ft_debug.async = async;
        } else if (var->type == VAR_STRING) {
            ft_setdebug(var->value.string);
        } else if (var->type == VAR_LIST) {
            for (const Variable *e = var->value.list; e; e = e->next)
                if (e->type == VAR_STRING)
                    ft_setdebug(e->value.string);
        } else {
            StreamPrintf(ErrorStream, "Error: bad type for debug var\n");
        }
        StreamPrintf(ErrorStream, "Warning: %s compiled without debug messages\n", cp_programname());
    } else if (is("program")) {
        replace_text(&cp_program, var);
    } else if (is("rawfile")) {
        replace_text(&ft_rawfile, var);
    } else if (is("acct")) {
        ft_acctflag = setting;
    } else if (is("list")) {
        ft_listflag = setting;
    } else if (is("nopage")) {
        ft_nopage = setting;
    } else if (is("node")) {
        ft_nodeflag = setting;
    } else if (is("opts")) {
        ft_optsflag = setting;
    } else if (is("strictnumparse")) {
        ft_strictnumparse = setting;
    } else if (is("rawfileprec")) {
        if (!digits_setting(var, setting, &ft_rawfileprec))
            StreamPrintf(ErrorStream, "Bad 'rawfileprec' \"%s\"\n", name);
    } else if (is("numdgt")) {
        // A copy is used so that a new value goes through ft_setnumdigits; when digits_setting
        // leaves it alone, the current value is simply applied again.
        int32_t digits = ft_numdigits;
        if (digits_setting(var, setting, &digits))
            ft_setnumdigits(digits);
        else
            StreamPrintf(ErrorStream, "Excuse me??\n");
    } else if (is("unixcom")) {
        cp_unixcom = setting;
        // the command path would be rebuilt here; there is none to rebuild
        if (setting && !std::getenv("PATH"))
            StreamPrintf(ErrorStream, "Warning: no PATH in environment.\n");
    } else if (is("units")) {
        // A text is judged by its first letter: "degrees" gives 1 and "radians" gives 0. Setting
        // any other type keeps the present choice.
        if (!setting)
            g_degree_units = 0;
        else if (var->type == VAR_STRING && var->value.string)
            g_degree_units = var->value.string[0] == 'd' || var->value.string[0] == 'D';
    } else if (is("curplot")) {
        if (var->type == VAR_STRING) {
            if (cp_seams.plotSelect)
                cp_seams.plotSelect(var->value.string);
        } else {
            StreamPrintf(ErrorStream, "Error: plot name not a string\n");
        }
        return 3;
    } else if (is("curplotname") || is("curplottitle") || is("curplotdate")) {
        int field = is("curplotname") ? 0 : (is("curplottitle") ? 1 : 2);
        // Fails for a value that is not a string, for an empty slot and when the slot answers 0.
        // The answer is 3 either way, so no variable of this name is recorded.
        bool done = var->type == VAR_STRING && cp_seams.plotSetField &&
                    cp_seams.plotSetField(field, var->value.string);
        if (!done) {
            if (field == 0)
                StreamPrintf(ErrorStream, "Error: can't set plot name\n");
            else if (field == 1)
                StreamPrintf(ErrorStream, "Error: can't set plot title\n");
            else
                StreamPrintf(ErrorStream, "Error: can't set plot date\n");
        }
        return 3;
    } else if (is("plots")) {
        return 2;
    }

    if (cp_seams.plotHasVar && cp_seams.plotHasVar(name))
        return 2;

    // offer the setting to the simulator's options
    if (!cp_seams.simOption)
        return 1;
    // These locals hold the value that simOption gets by address, so the pointer is good only
    // during that call. A string is cut to 511 characters; a list is passed as the variable's own
    // chain.
    int integer = 0;
    double real = 0.0;
    char text[512] = "";
    const void *value = nullptr;
    switch (var->type) {
    case VAR_BOOL:
        integer = var->value.boolean ? 1 : 0;
        value = &integer;
        break;
    case VAR_NUMBER:
        integer = var->value.number;
        value = &integer;
        break;
    case VAR_REAL:
        real = var->value.real;
        value = &real;
        break;
    case VAR_STRING:
        std::snprintf(text, sizeof text, "%s", var->value.string ? var->value.string : "");
        value = text;
        break;
    case VAR_LIST:
        value = var->value.list;
        break;
    default:
        break;
    }
    // A zero answer means that the simulator does not know the name, which makes it an ordinary
    // variable.
    if (!cp_seams.simOption(name, var->type, value))
        return 1;
    bool loaded = cp_seams.circuitOptions && cp_seams.circuitOptions();
    return loaded ? 4 : 5;
}
