// The command table: one row per command word, in the order of the program's vocabulary, each
// with its handler but the control keywords, which the command loop takes itself.
#include "frontend/cpcommands.h"

#include <cstring>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "frontend/cpcsh.h"
#include "frontend/ftcmds.h"
#include "frontend/ftrun.h"
#include "input/inplist.h"
#include "output/plotcmd.h"
#include "output/printcmd.h"
#include "output/veccmds.h"
#include "output/vecdefs.h"

namespace {

// Holds the rows that tie a command word to its routine, its argument limits, its completion masks
// and its help texts, and finds a row by name. The lookup starts at a shared pointer and compares
// names row by row until it meets the row without one. Four of the routines pass their words on
// through a structure of function pointers, read at the moment of the call, so those pointers can
// be filled in later without touching the rows. The masks are built by shifting a one to the bit
// of the class number: class 3 would give 1 << 3 = 8.
constexpr int32_t C(int kwClass) { return 1 << kwClass; }
// The shared masks are single bits, so a row can join classes with |, as "plot" does with plot
// keywords and vectors. This one stands at every argument position for commands such as "load" and
// "source", but just at the first for "write" and "hardcopy", whose later words are vectors.
constexpr int32_t ALL_FILES = 1 << KW_FILES;
// Used by the rows that watch or record a running circuit: "stop", "trace", "save" and "iplot". In
// "stop" it is joined with the stop words, because its arguments mix both kinds.
constexpr int32_t NODES = 1 << KW_NODES;
// The mask that most often stands at all four positions. Rows whose first word is of another kind
// start with a different mask: "settype" begins with a type name, "fourier" and "foreach" begin
// with 0 because a frequency or a new variable name has nothing to complete.
constexpr int32_t VECTORS = 1 << KW_VECTORS;
// Marks shell variables, as for "set" and "unset". In "shift" it stands at the first position
// alone, since the second word is a number, and the help rows join it with commands, plot keywords
// and resource words because each of these can be a help subject.
constexpr int32_t VARS = 1 << KW_VARIABLES;

// Fills argClasses with one mask for all four positions. It is a macro because a braced list for
// an array member cannot be returned by a function. The argument is pasted four times, which does
// no harm with constants, and it may contain | but no comma outside parentheses. A row with
// differing positions writes its list out, as "cross" does with {VECTORS, 0, VECTORS, VECTORS},
// where the second word is a number.
#define SAME4(m) {m, m, m, m}
// Means no completion at any position, not that the command takes no arguments. The "tran" row
// uses it and still accepts up to CP_UNLIMITED words, and "strcmp" uses it and wants exactly
// three. The argument counts are set by minArgs and maxArgs alone.
#define NOARGS {0, 0, 0, 0}

// The sibling programs' commands run the shell's routines.
void sibling_setquery(WordList *words) { sibling_commands.setQuery(words); }
// The row needs a function whose address is fixed, while the routine behind it may be replaced at
// start. Putting the member's value straight into the row would keep whatever it held when the
// table was set up, and a later assignment would have no effect on the command.
void sibling_errorstop(WordList *words) { sibling_commands.errorStop(words); }
// The words are handed on as they came, without a copy or a check, so the routine put into
// sendPlot has to follow the same rules for the list as any other handler in the table.
void sibling_sendplot(WordList *words) { sibling_commands.sendPlot(words); }
// The member is called switchTo because the command's own word is a C++ keyword. Its row asks for
// exactly one argument, with both limits at 1.
void sibling_switch(WordList *words) { sibling_commands.switchTo(words); }

// The values follow the member order of CommandEntry by position, so a member added or moved there
// shifts the meaning of every row. For "quit" the two numbers after the help level are 0 and 0: no
// arguments. For "view" they are 2 and CP_UNLIMITED. The rows from "while" to "goto" have a null
// handler, which must be tested before a call. The last row has a null name and stops the
// searches, so new rows go above it. With two rows of one name, cp_findcommand would find the
// upper one.
CommandEntry table[] = {
    // let .. alias: vector, variable and sibling commands
    {"let", com_let, 0, 0, 1, SAME4(VECTORS), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, askargs_let,
     "let new_vector = vector or expression", "let test = sqrt(v(3) * 10) - v(4)",
     "Creates a new vector", 4},
    {"setquery", sibling_setquery, 0, 0, 1, SAME4(VECTORS), CP_HELP_INTERMEDIATE, 1, CP_UNLIMITED, nullptr,
     "setquery  programe ID", "setquery scope\r\nsetquery net",
     "Redirects output from this script to the named program.", 7},
    {"errorstop", sibling_errorstop, 0, 0, 1, SAME4(VECTORS), CP_HELP_INTERMEDIATE, 1, CP_UNLIMITED, nullptr,
     "errorstop  programe ID", "errorstop scope\r\nerrorstop net",
     "Haults a remote script on errors and send the error message to the designated process", 7},
    {"sendplot", sibling_sendplot, 0, 0, 1, SAME4(VECTORS), CP_HELP_INTERMEDIATE, 1, CP_UNLIMITED, nullptr,
     "sendplot [yname =] vecy [[xname =] vecx] [scale ymin ymax] [graph number] [Gtype typename]",
     "sendplot v(3)\r\nsendplot @r1[p]", "Displays a vector in Wavoramix", 1},
    {"switch", sibling_switch, 0, 0, 1, SAME4(VECTORS), CP_HELP_INTERMEDIATE, 1, 1, nullptr,
     "switch task_name", "switch net",
     "Make one of these processes active: edit (text editor), scope (post processor), net (schematic editor)", 7},
    {"function", com_function, 0, 0, 1, {C(KW_FUNCTIONS), VECTORS, VECTORS, VECTORS}, CP_HELP_INTERMEDIATE, 0,
     CP_UNLIMITED, nullptr, "function function_name(args) expression",
     "function rms(vec) sqrt(mean(vec*vec))", "Define a reusable function", 4},
    {"set", com_set, 0, 0, 1, SAME4(VARS), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, askargs_set,
     "set [word] [word = value]", "set temp = 125",
     "Set a variable or change a variable's value", 5},
    {"alias", com_alias, 0, 0, 0, {C(KW_ALIASES), C(KW_CIRCUITS), C(KW_CIRCUITS), C(KW_CIRCUITS)},
     CP_HELP_ADVANCED, 0, CP_UNLIMITED, nullptr, "alias name vector or expression",
     "alias vout v(8)\r\nalias rpow @r4[p] * v(1)",
     "Define an alias name for a vector or print expression", 4},
    {"deftype", com_deftype, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 3, CP_UNLIMITED, nullptr,
     "!deftype spec name pat", "", "Redefine vector and plot types", 4},
    // plot .. setplot
    {"plot", com_plot, 0, 0, 1, SAME4(C(KW_PLOTKEYS) | VECTORS), CP_HELP_BEGINNER | CP_HELP_WITH_PLOTS, 1,
     CP_UNLIMITED, askargs_plot, "!plot expr ... [vs expr] [xl xlo xhi] [yl ylo yhi]", "", "Plots vectors", 1},
    {"display", com_display, 0, 0, 1, SAME4(VECTORS), CP_HELP_BEGINNER, 0, CP_UNLIMITED, askargs_display,
     "display", "display", "Outputs a list of the currently available vectors", 4},
    {"destroy", com_destroy, 0, 0, 0, SAME4(C(KW_PLOTS)), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "!destroy [plotname]", "", "Throws away all the data in the plot", 1},
    {"setplot", com_setplot, 0, 0, 1, {C(KW_PLOTS), 0, 0, 0}, CP_HELP_INTERMEDIATE, 0, 1, nullptr,
     "setplot plotname", "setplot tran2", "Changes the currently active plot", 5},
    {"view", com_view, 0, 0, 0, SAME4(VECTORS), CP_HELP_INTERMEDIATE, 2, CP_UNLIMITED, nullptr,
     "view analysis name [low high] [= expression]", "view tran v(out) 0 5\r\nview tran gain = v(out) / v(in)",
     "Shows a vector or an expression in a live-view tile", 4},
    {"points", com_points, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 2, CP_UNLIMITED, nullptr,
     "points analysis name x1 y1 [x2 y2 ...]", "points tran i(vin) 0 0 1e-3 1",
     "Marks reference points on a live-view tile", 4},
    {"nopoints", com_nopoints, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 1, CP_UNLIMITED, nullptr,
     "nopoints all | analysis name", "nopoints all", "Clears the reference points of live-view tiles", 4},
    {"setcirc", com_setcirc, 0, 1, 0, {C(KW_CIRCUITS), 0, 0, 0}, CP_HELP_INTERMEDIATE, 0, 1, nullptr,
     "!setcirc circuit name", "setcirc sample.cir", "Changes the currently active circuit", 5},
    // hardcopy .. functionundef
    {"hardcopy", com_hardcopy, 0, 0, 1,
     {ALL_FILES, C(KW_PLOTKEYS) | VECTORS, C(KW_PLOTKEYS) | VECTORS, C(KW_PLOTKEYS) | VECTORS}, CP_HELP_INTERMEDIATE, 0,
     CP_UNLIMITED, nullptr, "!hardcopy file plotargs", "", "Produces hardcopy plots", 1},
    {"asciiplot", com_asciiplot, 0, 0, 1, SAME4(C(KW_PLOTKEYS) | VECTORS), CP_HELP_INTERMEDIATE, 1, CP_UNLIMITED,
     nullptr, "!asciiplot plotargs", "", "Produces ascii plots", 1},
    {"write", com_write, 0, 0, 1, {ALL_FILES, VECTORS, VECTORS, VECTORS}, CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED,
     nullptr, "write file_name vectors [expressions]", "write tmp v(3) v(3)*v(4)",
     "Write raw data to a file", 1},
    {"compose", com_compose, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 2, CP_UNLIMITED, nullptr, "!Compose var parm=val",
     "", "Compose a vector", 4},
    {"unlet", com_unlet, 0, 0, 0, SAME4(VECTORS), CP_HELP_INTERMEDIATE, 1, CP_UNLIMITED, nullptr,
     "unlet vector_name", "unlet test", "Undefine a vector name", 4},
    {"print", com_print, 0, 0, 1, SAME4(VECTORS), CP_HELP_BEGINNER, 1, CP_UNLIMITED, askargs_print,
     "print [col] vectors alias_names", "print v(2) @q1[vbe]",
     "Prints vectors in a SPICE 2 style output", 1},
    {"load", com_load, 0, 0, 1, SAME4(ALL_FILES), CP_HELP_BEGINNER | CP_HELP_WITHOUT_PLOTS, 1, CP_UNLIMITED,
     askargs_load, "!load [filename]", "load rawspice.raw", "Loads stored data", 5},
    {"cross", com_cross, 0, 0, 1, {VECTORS, 0, VECTORS, VECTORS}, CP_HELP_INTERMEDIATE, 2, CP_UNLIMITED, nullptr,
     "!cross vecname number [vector ...]", "", "Make a vector in a strange way", 4},
    {"functionundef", com_functionundef, 0, 0, 0, SAME4(C(KW_FUNCTIONS)), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED,
     nullptr, "functionundef [func_name]", "functionundef rms", "Undefine a user-definable function", 4},
    {"op", com_op, 0, 1, 1, NOARGS, CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr, "op", "op",
     "Determines the operating point of the circuit", 2},
    {"tf", com_tf, 0, 1, 1, NOARGS, CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "tf output_variable input_source", "tf v(5) vin", "Performs a transfer function analysis", 2},
    {"tran", com_tran, 0, 1, 1, NOARGS, CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "tran tstep tstop tstart tmax", "tran 1n 500n", "Performs a time domain analysis", 2},
    {"ac", com_ac, 0, 1, 1, NOARGS, CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "ac [dec] [oct] [lin] points fstart fstop", "ac dec 10 1k 100k", "Performs an ac analysis", 2},
    {"dc", com_dc, 0, 1, 1, NOARGS, CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "dc source start stop increment", "dc v1 0 10 1", "Performs a dc sweep analysis", 2},
    {"pz", com_pz, 0, 1, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "pz in1 in2 out1 out2 cur or vol [pol] [zer] [pz]", "pz 5 0 7 0 vol pz",
     "Finds the pole and zeros of an ac transfer function", 2},
    {"sens", com_sens, 0, 1, 1, NOARGS, CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "sens <output> [ac [dec|lin|oct] <pts> <low freq> <high freq> or dc]",
     "sens v(5)\r\nsens v(5) ac dec 10 1 1meg", "Performs an ac or dc sensitivity analysis", 2},
    {"disto", com_disto, 0, 1, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "disto [dec] [oct] [lin] points fstart fstop [f2overf1]", "disto dec 10 1 10meg .9",
     "Computes the steady-state harmonic (no f2overf1 value) or intermodulation products", 2},
    {"noise", com_noise, 0, 1, 1, NOARGS, CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "noise v(output) Input_source [dec] [oct] [lin] points fstart fstop [f2overf1]",
     "noise v(5) vin dec 10 1 10meg", "Performs a noise analysis.", 2},
    // listing .. alter: deck listing, editing and device queries
    {"listing", com_listing, 0, 1, 1, SAME4(C(KW_LISTING)), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "listing [logical] [physical] [deck] [expand]", "listing", "Prints the current circuit", 5},
    {"edit", com_edit, 0, 1, 1, {ALL_FILES, 0, 0, 0}, CP_HELP_INTERMEDIATE, 0, 1, nullptr, "!edit [filename]", "",
     "Edit a spice deck and then load it in", 5},
    {"dump", com_dump, 0, 1, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, 0, nullptr, "!dump", "",
     "Print a dump of the current circuit", 5},
    {"fourier", com_fourier, 0, 0, 1, {0, VECTORS, VECTORS, VECTORS}, CP_HELP_INTERMEDIATE, 1, CP_UNLIMITED, nullptr,
     "fourier fund_freq vectors expressions", "fourier 100k v(3) v(2)-v(8)", "Performs a fourier analysis", 2},
    {"show", com_show, 0, 1, 0, SAME4(C(KW_DEVICES)), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "show [ref-des] [letter] [all] : parameters", "show q1 r : p",
     "Prints out operating point information for devices", 1},
    {"showmod", com_showmod, 0, 1, 0, SAME4(C(KW_DEVICES)), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "showmod [ref-des] [letter] [all] : parameters", "showmod q",
     "Prints out operating point information for models", 1},
    {"alter", com_alter, 0, 1, 0, SAME4(C(KW_DEVICES)), CP_HELP_INTERMEDIATE, 3, CP_UNLIMITED, nullptr,
     "alter @model[parameter] or @ref-des[parameter] = vector or expression",
     "alter @r1[resistance] = v(3) + 1k", "Changes a component or model parameter value", 5},
    {"resume", com_resume, 0, 1, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, 0, nullptr, "resume", "resume",
     "Continue after a stop.", 3},
    {"state", com_state, 0, 1, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr, "!state (unimplemented)", "",
     "Print the state of the circuit", 5},
    // state
    {"stop", com_stop, 0, 1, 0, SAME4(NODES | C(KW_STOPWORDS)), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "stop [after n] [when vector or expression condition vector or expression]",
     "stop when @r1[p] > v(3)^2*@r2[resistance]", "Set a simulation breakpoint", 3},
    {"trace", com_trace, 0, 1, 0, SAME4(NODES), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "!trace [all] [node ...]", "trace v(8)", "Trace a node", 3},
    {"save", com_save, 0, 1, 0, SAME4(NODES), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "save [all] [allcur] allpow] [vector]", "save all allcur allpow", "Save a vector for later use", 1},
    {"iplot", com_iplot, 0, 1, 1, SAME4(NODES), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "!iplot [all] [node ...]", "", "Incrementally plot a node.", 1},
    {"status", com_sttus, 0, 1, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, 0, nullptr, "status", "status",
     "Prints the currently active breakpoints and traces", 3},
    {"delete", com_delete, 0, 1, 0, SAME4(C(KW_DEBUGNUMS)), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "delete [all] [break number]", "delete all", "Deletes breakpoints and traces", 3},
    {"step", com_step, 0, 1, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, 1, nullptr, "step [n]", "step 100",
     "Iterates the simulation n number times, or once", 3},
    {"reset", com_reset, 0, 1, 1, NOARGS, CP_HELP_INTERMEDIATE, 0, 0, nullptr, "!reset", "reset",
     "Re-read in the input deck; reset any alter/set commands", 3},
    {"run", com_run, 0, 1, 1, NOARGS, CP_HELP_INTERMEDIATE, 0, 1, nullptr,
     "!run [start, abort, pause, resume] [rawfile]", "run", "Run the simulation or as specified in the input file", 3},
    // aspice .. source: jobs, help and quitting
    {"aspice", com_aspice, 0, 0, 0, SAME4(ALL_FILES), CP_HELP_INTERMEDIATE, 1, 2, nullptr, "!apsice file [outfile]", "",
     "Run a spice job asynchronously", 3},
    {"jobs", com_jobs, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, 0, nullptr, "!jobs", "",
     "Report on asynchronous spice jobs", 5},
    {"rspice", com_rspice, 0, 0, 0, SAME4(ALL_FILES), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "!rspice [input file]", "", "Run a spice job remotely", 3},
    {"bug", com_bug, 0, 0, 1, NOARGS, CP_HELP_INTERMEDIATE, 0, 0, nullptr, "!bug", "", "Report a %s bug.", 5},
    {"where", com_where, 0, 1, 1, NOARGS, CP_HELP_INTERMEDIATE, 0, 0, nullptr, "where", "where",
     "Print the last non-converging node or device", 3},
    {"newhelp", com_newhelp, 0, 0, 1, SAME4(C(KW_COMMANDS)), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "!newhelp [command name]", "", "Help", 0},
    {"tutorial", com_help, 0, 0, 1, SAME4(C(KW_COMMANDS) | C(KW_PLOTKEYS) | C(KW_RUSAGE) | VARS), CP_HELP_BEGINNER, 0,
     CP_UNLIMITED, nullptr, "!tutorial [subject]", "", "Hierarchical documentation browser", 0},
    {"help", com_help, 0, 0, 1, SAME4(C(KW_COMMANDS) | C(KW_PLOTKEYS) | C(KW_RUSAGE) | VARS), CP_HELP_INTERMEDIATE, 0,
     CP_UNLIMITED, nullptr, "!help [subject]", "", "Hierarchical documentation browser", 0},
    {"oldhelp", com_oldhelp, 0, 0, 1, SAME4(C(KW_COMMANDS)), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "!oldhelp [command name]", "", "Print help", 0},
    {"quit", com_quit, 0, 0, 1, NOARGS, CP_HELP_BEGINNER, 0, 0, nullptr, "quit", "quit",
     "Terminates the simulation", 3},
    {"source", com_source, 0, 0, 1, SAME4(ALL_FILES), CP_HELP_INTERMEDIATE, 1, CP_UNLIMITED, nullptr,
     "!source file", "source sample.cir", "Loads a new input deck", 5},
    {"shift", com_shift, 0, 0, 0, {VARS, 0, 0, 0}, CP_HELP_INTERMEDIATE, 0, 2, nullptr, "!shift [var] [number]",
     "shift ?? ??", "Shift argv or the named list var to the left", 4},
    {"unset", com_unset, 0, 0, 0, SAME4(VARS), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr, "unset [word]",
     "unset degrees", "Clears a variable", 5},
    {"unalias", com_unalias, 0, 0, 0, SAME4(C(KW_ALIASES)), CP_HELP_INTERMEDIATE, 1, CP_UNLIMITED, nullptr,
     "unalias [name]", "unalias vout", "Clears an alias", 4},
    {"history", com_history, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, 2, nullptr, "!history [-r] [number]", "",
     "Print command history", 5},
    {"echo", com_echo, 0, 0, 0, SAME4(ALL_FILES), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr, "echo [text]",
     "echo This is text", "Stores text in the output file", 5},
    {"shell", com_shell, 0, 0, 1, SAME4(ALL_FILES), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "!shell [args]", "", "Fork a shell, or execute the command", 5},
    {"rusage", com_rusage, 0, 0, 0, SAME4(C(KW_RUSAGE)), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "rusage [all or space or totaltime]", "rusage all", "Print current resource usage information", 5},
    {"cd", com_cd, 0, 0, 0, {ALL_FILES, 0, 0, 0}, CP_HELP_INTERMEDIATE, 0, 1, nullptr, "!cd [directory]", "",
     "Change working directory", 5},
    {"version", com_version, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr, "version", "version",
     "Print the version number", 5},
    {"diff", com_diff, 0, 0, 0, {C(KW_PLOTS), C(KW_PLOTS), VECTORS, VECTORS}, CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED,
     nullptr, "diff plotname1 plotname2 [vector]", "diff tran1 tran2 v(8)",
     "Displays the difference between the vectors from two different simulations.", 4},
    {"rehash", com_rehash, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, 0, nullptr, "!reshash", "",
     "Rebuild the unix command database", 5},
    {"while", nullptr, 0, 0, 0, SAME4(VECTORS), CP_HELP_INTERMEDIATE, 1, CP_UNLIMITED, nullptr,
     "while condition ...commands... end", "while v(3) < 10",
     "Execute the statements between the while and end lines while the condition is true", 6},
    {"repeat", nullptr, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, 1, nullptr, "repeat [n]", "repeat 10",
     "Repeat the statements between the repeat and end lines, n number or times, or forever", 6},
    {"dowhile", nullptr, 0, 0, 0, SAME4(VECTORS), CP_HELP_INTERMEDIATE, 1, CP_UNLIMITED, nullptr,
     "dowhile condition ...commands... end", "dowhile v(3) < 10",
     "Execute the statements between the dowhile and end lines while the condition is true; "
     "condition test after the loop is executed", 6},
    {"foreach", nullptr, 0, 0, 0, {0, VECTORS, VECTORS, VECTORS}, CP_HELP_INTERMEDIATE, 2, CP_UNLIMITED, nullptr,
     "foreach variable value ...commands... end", "foreach temp 0 50 125",
     "Do the commands between the foreach and the end lines once for each value listed", 6},
    {"if", nullptr, 0, 0, 0, SAME4(VECTORS), CP_HELP_INTERMEDIATE, 1, CP_UNLIMITED, nullptr,
     "if condition ...commands... else ...commands... end", "if v(3) < 10",
     "Execute the ...commands... if the condition is true.", 6},
    {"else", nullptr, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, 0, nullptr, "else", "else v(3) >10",
     "Goes with the if command", 6},
    {"end", nullptr, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, 0, nullptr, "end", "end if", "Ends a block function", 6},
    {"break", nullptr, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, 0, nullptr, "break", "break",
     "Breaks out of a block function", 6},
    {"continue", nullptr, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, 0, nullptr, "continue:", "continue:",
     "Continues a loop", 6},
    {"label", nullptr, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 1, 1, nullptr, "label word", "label start",
     "Creates a place for the got to go", 6},
    {"goto", nullptr, 0, 0, 0, {C(KW_LABELS), 0, 0, 0}, CP_HELP_INTERMEDIATE, 1, 1, nullptr, "goto word",
     "goto start:", "Go to a label", 6},
    {"cdump", com_cdump, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 0, 0, nullptr, "!cdump", "",
     "Dump the current control structures", 5},
    {"settype", com_settype, 0, 0, 0, {C(KW_TYPES), VECTORS, VECTORS, VECTORS}, CP_HELP_INTERMEDIATE, 2,
     CP_UNLIMITED, nullptr, "!settype type vec", "", "Change the type of a vector", 4},
    {"strcmp", com_strcmp, 0, 0, 0, NOARGS, CP_HELP_INTERMEDIATE, 3, 3, nullptr, "!strcmp variable1 variable2",
     "strcmp ?? ??", "Set $varname to strcmp(s1, s2).", 5},
    {"linearize", com_linearize, 0, 1, 0, SAME4(VECTORS), CP_HELP_INTERMEDIATE, 0, CP_UNLIMITED, nullptr,
     "linearize [vector]", "linearize v(3)", "Converts a raw vector into one with linear scale", 4},
    {nullptr, nullptr, 0, 0, 0, NOARGS, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0},
};

}  // namespace

// Each member starts as an empty lambda without captures, which converts to a plain function
// pointer. The wrappers above call through the members without testing them, so a replacement must
// be a real function and never null. The members have to be named in the order of their
// declaration, as C++ requires for this form. querySend has no wrapper and no row, because it is
// not a command word.
SiblingCommands sibling_commands = {
    .setQuery = [](WordList *) {},
    .errorStop = [](WordList *) {},
    .sendPlot = [](WordList *) {},
    .switchTo = [](WordList *) {},
    .querySend = [] {},
};

// The table has internal linkage, so this pointer is how other files reach the rows. Neither the
// pointer nor the rows are const: a change made through it is seen by every later lookup. Another
// array put here must also end with a row that has no name, or the search would run past its end.
CommandEntry *cp_commands = table;

// Returns the row itself, not a copy, or null for an unknown word. The comparison is exact and
// minds case: "quit" is found, "Quit" and "qui" are not. Control keywords are found like any other
// word, so a result that is not null does not yet mean there is a handler to call. Command aliases
// live in a list of their own and are not searched here.
const CommandEntry *cp_findcommand(const char *name)
{
    // Needed because strcmp may not be given a null pointer. A word list node can lack a word, so
    // a caller may pass its word straight on and get the answer for an unknown command.
    if (!name)
        return nullptr;
    // Starts at cp_commands and not at the table, so the search follows the pointer if it is
    // changed. The name is tested before it is compared, which keeps the closing row's null away
    // from strcmp. The rows are in vocabulary order and not sorted, so a search that halves the
    // range would miss words: "let" comes before "alias".
    for (const CommandEntry *row = cp_commands; row->name; row++)
        if (std::strcmp(row->name, name) == 0)
            return row;
    // Reached after the closing row was met, so every row has been compared by then. For a word
    // that is not in the table, the whole length is walked.
    return nullptr;
}
